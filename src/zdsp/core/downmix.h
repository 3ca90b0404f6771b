/// The mean of several channels.
#pragma once

#include <cstdint>

/// Needs at least one channel. The output may be the first channel's array.
void zdsp_downmix(const float* const* channels, float* output, std::int32_t count, std::int32_t num_channels);
