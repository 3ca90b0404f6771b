/// Protects hearing on headphones: holds the RMS level of a stereo signal, averaged over two seconds, at a
/// threshold, but attenuates by no more than a set amount. The gain moves over seconds; nothing is delayed.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::safelimiter {

inline constexpr std::int32_t k_enable_blob = 940;
/// A `zdsp_safelimiter_state`.
inline constexpr std::int32_t k_state_blob = 941;
inline constexpr std::uint32_t k_max_state_bytes = 10;

// Float parameters, in dB.
inline constexpr std::int32_t k_param_max_attenuation = 1;
inline constexpr std::int32_t k_param_threshold = 2;

inline constexpr std::int32_t k_probe_input = 0;
/// One linear gain for every 64 frames.
inline constexpr std::int32_t k_probe_gains = 1;
inline constexpr std::int32_t k_probe_level_db = 2;
inline constexpr std::int32_t k_probe_output = 3;

} // namespace zdsp::safelimiter

std::uint32_t zdsp_safelimiter_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_safelimiter_init(void* memory);

/// The module has no static parameters of its own, so `blob` is not read.
std::uint32_t zdsp_safelimiter_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                      const void* blob, std::uint32_t length);
zdsp_status zdsp_safelimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                         const void* blob, std::uint32_t length);
