/// The noise module keeps a switch and passes audio through untouched, so that tunings which name it load.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::noise {

inline constexpr std::int32_t k_enable_blob = 930;

} // namespace zdsp::noise

std::uint32_t zdsp_noise_get_memory_size();
/// The module starts disabled.
zdsp_status zdsp_noise_init(void* memory);
