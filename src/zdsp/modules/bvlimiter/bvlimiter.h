/// One dynamics processor with all its settings open; at first a peak limiter at -1 dB with 6 ms of
/// lookahead. Its attack is longer than that, so it has no hard ceiling. At most two channels.
#pragma once

#include "zdsp/core/mband_dynamics.h"
#include "zdsp/core/module.h"

namespace zdsp::bvlimiter {

inline constexpr std::int32_t k_enable_blob = 502;
/// A `zdsp_bvlimiter_state`, which may be padded with zeros.
inline constexpr std::int32_t k_state_blob = 504;
inline constexpr std::uint32_t k_max_state_bytes = 87;

// Float addresses follow the schema's field numbers.

inline constexpr std::int32_t k_probe_input = 0;
inline constexpr std::int32_t k_probe_gains = 1;
inline constexpr std::int32_t k_probe_output = 2;

} // namespace zdsp::bvlimiter

std::uint32_t zdsp_bvlimiter_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_bvlimiter_init(void* memory);
/// Takes the same memory, and so refuses more than 256 frames. `blob` is not read.
zdsp_status zdsp_bvlimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                       const void* blob, std::uint32_t length);

/// For a host that edits the settings in place, between blocks.
zdsp_mband_dynamics* zdsp_bvlimiter_dynamics_parameters(zdsp_module* module);
