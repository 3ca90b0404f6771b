/// Keeps a small loudspeaker's predicted cone excursion within a maximum while doing little audible harm.
/// Stereo, in blocks of up to 256 frames, at 8 kHz or more; the latency for full blocks is 1064 samples.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::xdlimiter {

inline constexpr std::int32_t k_enable_blob = 1002;
/// A `zdsp_xdlimiter_state`. A non-finite value, or an enabled filter of an order outside 0 to 8,
/// refuses it whole.
inline constexpr std::int32_t k_state_blob = 1003;
inline constexpr std::uint32_t k_max_state_bytes = 263;

inline constexpr std::int32_t k_param_stereo_link = 1;

inline constexpr std::int32_t k_probe_input = 1;
inline constexpr std::int32_t k_probe_output = 2;
/// The excursion limiter's threshold in dB, one value for each channel.
inline constexpr std::int32_t k_probe_threshold = 3;
/// Its linear gains, at half the rate.
inline constexpr std::int32_t k_probe_excursion_gain = 4;
/// The output limiter's linear gains.
inline constexpr std::int32_t k_probe_output_gain = 5;

} // namespace zdsp::xdlimiter

std::uint32_t zdsp_xdlimiter_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_xdlimiter_init(void* memory);

// The layout is fixed: the init refuses all but the built-in static parameters. The blob is not read.
std::uint32_t zdsp_xdlimiter_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                    const void* blob, std::uint32_t length);
zdsp_status zdsp_xdlimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                       const void* blob, std::uint32_t length);
