/// An input gain followed by a lookahead peak limiter that holds the signal at full scale.
/// Blocks of at most 256 frames; the latency is 32 samples.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::peaklimiter {

inline constexpr std::int32_t k_enable_blob = 1400;
/// A `zdsp_peaklimiter_state`. It reads back as last set: float parameters do not show in it.
inline constexpr std::int32_t k_state_blob = 1401;
inline constexpr std::uint32_t k_max_state_bytes = 44;

// Plain float addresses. Under the first index 1, the ids are the schema's field numbers instead.
inline constexpr std::int32_t k_param_link = 1;
inline constexpr std::int32_t k_param_slow_release = 2;
inline constexpr std::int32_t k_param_slow_smoother = 3;
inline constexpr std::int32_t k_param_slow_breakpoint = 4;
inline constexpr std::int32_t k_param_attack = 5;
inline constexpr std::int32_t k_param_release = 6;
inline constexpr std::int32_t k_param_hold = 7;
inline constexpr std::int32_t k_param_input_gain = 8;

/// After the input gain.
inline constexpr std::int32_t k_probe_input = 1;
inline constexpr std::int32_t k_probe_output = 2;
inline constexpr std::int32_t k_probe_gains = 3;

} // namespace zdsp::peaklimiter

std::uint32_t zdsp_peaklimiter_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_peaklimiter_init(void* memory);

// There is no static blob. The init refuses counts below 1.
std::uint32_t zdsp_peaklimiter_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                      const void* blob, std::uint32_t length);
zdsp_status zdsp_peaklimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                         const void* blob, std::uint32_t length);
