/// Automatic gain control: steers each channel's peak level towards a target with a gain that moves by a few
/// dB a second, in steps of one block. Linked channels all get the smallest gain. Nothing is delayed.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::agc {

/// The only block length that the module processes.
inline constexpr std::int32_t k_block_frames = 256;

/// Write only: the switch is a field of the state, so both blobs set it.
inline constexpr std::int32_t k_enable_blob = 1300;
/// A `zdsp_agc_state`. One without a core state leaves the channels' settings as they are.
inline constexpr std::int32_t k_state_blob = 1301;
inline constexpr std::uint32_t k_max_state_bytes = 50;

// Ids in the description table, for mappings. The core settings follow in the order of their fields; as
// float parameters they are addressed by field number instead, with a first index of 1.
inline constexpr std::int32_t k_param_enable = 1;
inline constexpr std::int32_t k_param_channel_link = 2;
inline constexpr std::int32_t k_param_first_core_setting = 3;

inline constexpr std::int32_t k_probe_input = 1;
inline constexpr std::int32_t k_probe_output = 2;
/// One value for each channel, before linking.
inline constexpr std::int32_t k_probe_gains_db = 3;

} // namespace zdsp::agc

std::uint32_t zdsp_agc_get_builtin_memory_size();
/// The module starts disabled.
zdsp_status zdsp_agc_init_builtin(void* memory);

/// The module has no static parameters of its own, so `blob` is not read.
std::uint32_t zdsp_agc_get_memory_size(const zdsp_static_parameters_common* common, const void* blob,
                                       std::uint32_t length);
zdsp_status zdsp_agc_init(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                          std::uint32_t length);
