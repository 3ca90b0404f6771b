/// What the stages that run at a sixteenth of the audio rate share: their block and their filter.
#pragma once

#include "zdsp/modules/virtualbass3/short_cascade.h"

#include <array>
#include <cstdint>

namespace zdsp::virtualbass3 {

inline constexpr std::int32_t k_decimation = 16;
inline constexpr std::int32_t k_max_low_frames = 16;
inline constexpr std::int32_t k_max_bands = 3;

using low_block = std::array<float, k_max_low_frames>;

} // namespace zdsp::virtualbass3
