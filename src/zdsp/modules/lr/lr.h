/// Passes, swaps or averages the two channels of a stereo signal, for a device that is turned in the
/// hand. A change of mode crossfades; enabling and disabling do not. No latency.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::lr {

/// The flag is also all that the module reports as its state.
inline constexpr std::int32_t k_enable_blob = 92;
/// One of the modes below, as four bytes.
inline constexpr std::int32_t k_mode_blob = 93;
/// Seconds, as a float.
inline constexpr std::int32_t k_fade_time_blob = 94;
/// A `zdsp_lr_state`. It can only be set, and starts no fade.
inline constexpr std::int32_t k_settings_blob = 95;
inline constexpr std::uint32_t k_max_settings_bytes = 9;

// Any other mode passes.
inline constexpr std::uint32_t k_mode_pass = 0;
inline constexpr std::uint32_t k_mode_swap = 1;
inline constexpr std::uint32_t k_mode_mono = 2;

/// Rounds to pass or swap, and refuses anything higher.
inline constexpr std::int32_t k_param_mode = 1;
inline constexpr std::int32_t k_param_any_mode = 2;
inline constexpr std::int32_t k_param_active = 3;

} // namespace zdsp::lr

std::uint32_t zdsp_lr_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_lr_init(void* memory);
/// Nothing in the module depends on the static parameters.
zdsp_status zdsp_lr_init_static(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                                std::uint32_t length);

// These derive the length of a fade anew, without checks and without moving a fade in progress.
void zdsp_lr_set_fade_time(zdsp_module* module, float seconds);
void zdsp_lr_update_fade(zdsp_module* module);
