/// The fixed FIR filters of the virtual-bass section: the stage down to a quarter of the rate, and the
/// two linear-phase filters that split the bass there.
#pragma once

#include "zdsp/core/multirate.h"

#include <array>
#include <cstdint>

namespace zdsp::bv3 {

inline constexpr std::int32_t k_bass_decimation = 4;
inline constexpr std::int32_t k_decimation_taps = 28;
/// Its taps sum to 1.084, so the way down and up gains 1.4 dB: stored tunings depend on this.
extern const zdsp_multirate_stage k_decimation_stage;

/// In samples at the low rate.
inline constexpr std::int32_t k_bass_band_latency = 128;
using bass_band_taps = std::array<float, 2 * k_bass_band_latency + 1>;

// By the full sample rate; every rate but 44100 Hz gets the taps of 48000 Hz.
/// Up to 90 Hz.
bass_band_taps low_bass_taps(std::int32_t sample_rate);
/// From 90 to 135 Hz.
bass_band_taps upper_bass_taps(std::int32_t sample_rate);

} // namespace zdsp::bv3
