/// A stereo width control: one balance fades from the difference signal through stereo to mono.
/// No latency and no smoothing.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::monofader {

inline constexpr std::int32_t k_enable_blob = 1200;
/// A `zdsp_monofader_state`.
inline constexpr std::int32_t k_state_blob = 1201;
inline constexpr std::uint32_t k_max_state_bytes = 5;

inline constexpr std::int32_t k_param_balance = 1;

} // namespace zdsp::monofader

std::uint32_t zdsp_monofader_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_monofader_init(void* memory);
/// Nothing in the module depends on the static parameters.
zdsp_status zdsp_monofader_init_static(void* memory, const zdsp_static_parameters_common* common,
                                       const void* blob, std::uint32_t length);
