/// The compander's five bands: their limits in Hz, their places in the spectrum, and their energies.
#pragma once

#include "zdsp/fft/fft.h"

#include <array>
#include <cstdint>
#include <span>

namespace zdsp::bv3 {

inline constexpr std::int32_t k_num_bands = 5;
inline constexpr std::int32_t k_num_band_limits = k_num_bands - 1;

template <class Value>
using per_band = std::array<Value, k_num_bands>;
using band_limits = std::array<float, k_num_band_limits>;

/// Takes over the leading limits, keeping an octave between neighbours and from 50 and 18000 Hz. A single
/// changed limit is moved into place; several are taken or refused together. Returns whether the request
/// was met as it stands.
bool change_band_limits(band_limits& limits, std::span<const float> requested);

/// Where a band lies, in bins; every range excludes its end.
struct band_layout {
    std::int32_t measured_from = 0;
    std::int32_t measured_to = 0;
    /// The band's gain holds up to half an octave below its upper limit...
    std::int32_t flat_from = 0;
    std::int32_t flat_to = 0;
    /// ...and has become the next band's half an octave above it.
    std::int32_t transition_to = 0;
    float weight = 0;
};

per_band<band_layout> lay_out_bands(const band_limits& limits, float sample_rate, std::int32_t num_bins);

} // namespace zdsp::bv3

/// The reciprocal of the share of typical programme energy that lies between two frequencies, so that a
/// weighted band reads about the level of the whole.
float zdsp_bv3_band_weight(float low_hz, float high_hz, float sample_rate, std::int32_t num_bins);

/// Of the bins from `from` up to `to`, with their mirror images.
float zdsp_bv3_band_energy(const zdsp_complex* spectrum, std::int32_t from, std::int32_t to);

float zdsp_bv3_sum(const float* values, std::int32_t count);
