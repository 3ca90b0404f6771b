/// Makes bass audible on a loudspeaker that cannot play it: removes the bass and adds its harmonics, from
/// which the ear infers the missing fundamental. One or two channels at 8 to 48 kHz, in blocks that are a
/// multiple of 16 frames; the latency is 308 samples at 48 kHz and 292 below.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::virtualbass3 {

inline constexpr std::int32_t k_enable_blob = 950;
/// A `zdsp_virtualbass3_state`. One field out of range refuses it whole.
inline constexpr std::int32_t k_state_blob = 951;
inline constexpr std::uint32_t k_max_state_bytes = 79;

// Float parameters. The other fields of the state are addressed by their field numbers.
inline constexpr std::int32_t k_param_input_eq_gain = 1;
inline constexpr std::int32_t k_param_harmonics_gain = 2;

inline constexpr std::int32_t k_probe_input = 1;
inline constexpr std::int32_t k_probe_harmonics = 2;
inline constexpr std::int32_t k_probe_output = 3;

} // namespace zdsp::virtualbass3

std::uint32_t zdsp_virtualbass3_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_virtualbass3_init(void* memory);
