/// Corrects a loudspeaker or headphone with a short FIR filter and parallel sections for each channel, and
/// applies a bypass gain while disabled. A change fades out over one block and in over the next.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::sonvale {

inline constexpr std::int32_t k_enable_blob = 2;
/// A float, linear.
inline constexpr std::int32_t k_bypass_gain_blob = 4;
/// A `zdsp_sonvale_filter_set` with up to two filters for each channel.
inline constexpr std::int32_t k_filter_set_blob = 7;
/// A `zdsp_sonvale_bypass_gain`.
inline constexpr std::int32_t k_bypass_gain_db_blob = 8;

// Float parameters: a linear gain, and a switch that does not fade.
inline constexpr std::uint32_t k_param_bypass_gain = 1;
inline constexpr std::uint32_t k_param_enable = 2;

inline constexpr std::int32_t k_builtin_max_taps = 100;
inline constexpr std::int32_t k_builtin_max_sections = 18;

} // namespace zdsp::sonvale

std::uint32_t zdsp_sonvale_get_memory_size();
/// The module starts disabled, without filters.
zdsp_status zdsp_sonvale_init(void* memory);

/// `blob` is a `zdsp_sonvale_static_params`. Refusing it is left to the init.
std::uint32_t zdsp_sonvale_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                  const void* blob, std::uint32_t length);
zdsp_status zdsp_sonvale_init_static(void* memory, const zdsp_static_parameters_common* common,
                                     const void* blob, std::uint32_t length);
