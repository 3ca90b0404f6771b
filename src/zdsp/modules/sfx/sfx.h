/// Runs a stream through a matrix of long FIR filters, one block late. Once audio has played, every change
/// fades the old signal out and then the new one in, over 4096 frames each.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::sfx {

/// A `zdsp_sfx_enable`.
inline constexpr std::int32_t k_enable_message_blob = 101;
inline constexpr std::int32_t k_enable_blob = 102;
/// Known, but always refused.
inline constexpr std::int32_t k_reserved_blob = 103;
/// A `zdsp.mimo_filter.preset_m`. One without a matrix for the current rate leaves the running filter.
inline constexpr std::int32_t k_filter_blob = 104;

/// The switch also answers to its field number in the enable message.
inline constexpr std::int32_t k_param_enable = 1;

/// What prepare answers when the preset has no matrix for the rate. The stream then passes unchanged.
inline constexpr zdsp_status k_no_filter_for_rate = 1;

inline constexpr std::int32_t k_builtin_max_taps = 8192;
inline constexpr std::int32_t k_builtin_max_rates = 2;

} // namespace zdsp::sfx

std::uint32_t zdsp_sfx_get_memory_size();
/// The module starts disabled, without a filter.
zdsp_status zdsp_sfx_init(void* memory);

/// `blob` is a `zdsp_sfx_static_params`, and the longest block a power of two. Refusing is left to the init.
std::uint32_t zdsp_sfx_get_memory_size_static(const zdsp_static_parameters_common* common, const void* blob,
                                              std::uint32_t length);
zdsp_status zdsp_sfx_init_static(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                                 std::uint32_t length);
