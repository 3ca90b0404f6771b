/*
 * Sums the channels and scales by one over their number; starting from the first two spares
 * clearing the output, and a single channel is simply copied.
 */
#include "zdsp/core/downmix.h"

#include "zdsp/core/vector_math.h"

void zdsp_downmix(const float* const* channels, float* output, std::int32_t count,
                  std::int32_t num_channels) {
    if (num_channels == 1) {
        zdsp_vec_copy(channels[0], output, count);
        return;
    }
    for (int c = 1; c < num_channels; ++c)
        zdsp_vec_add(c == 1 ? channels[0] : output, channels[c], output, count);
    zdsp_vec_scale(output, 1.0f / static_cast<float>(num_channels), output, count);
}
