/// Widens a stereo signal: splits it into a direct pair, a center and bass, gives each its own gains and
/// filters, and can run the direct pair through a 2 x 2 filter matrix. With blocks of 256 frames the latency
/// is 768 samples, and with a matrix loaded 256 more plus the matrix's own.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::wyndolar {

inline constexpr std::int32_t k_enable_blob = 802;
/// A word that switches the filter matrix.
inline constexpr std::int32_t k_mimo_enable_blob = 805;
/// A `zdsp.mimo_filter.preset_m` for up to two rates. An entry's latency below 0 counts as 0; an entry whose
/// latency is longer than `k_max_filter_latency` is not used.
inline constexpr std::int32_t k_filter_blob = 806;
inline constexpr std::int32_t k_max_taps = 2048;
inline constexpr std::int32_t k_max_filter_latency = 1792;
/// A `zdsp_wyndolar_state`. Each entry replaces the filter that its index names; the others stay.
inline constexpr std::int32_t k_state_blob = 807;
inline constexpr std::uint32_t k_max_state_bytes = 1645;

// Float parameters; these gains are in dB. Every other address names a field of the state, in its units.
inline constexpr std::int32_t k_param_balance = 1;
inline constexpr std::int32_t k_param_mimo_enabled = 2;
inline constexpr std::int32_t k_param_center_left_gain = 3;
inline constexpr std::int32_t k_param_center_right_gain = 4;
inline constexpr std::int32_t k_param_side_gain = 5;
inline constexpr std::int32_t k_param_ambience_gain = 6;

} // namespace zdsp::wyndolar

std::uint32_t zdsp_wyndolar_get_memory_size();
/// The module starts disabled, with settings that only delay.
zdsp_status zdsp_wyndolar_init(void* memory);
