#include "zdsp/core/sliding_dot.h"

#include "support/Simd.h"

#include <array>

using namespace zelvo::simd;

namespace zdsp {
namespace {

/// Writes whole groups of `Vectors` x 4 outputs from `start` on, and returns where it stopped. Each tap
/// is loaded once for a group, and the group's sums are independent of each other.
template <int Vectors>
std::int32_t slide_groups(tap_set taps, const float* window, float* output, std::int32_t start,
                          std::int32_t count) {
    for (; start + Vectors * kLanes <= count; start += Vectors * kLanes) {
        std::array<Float4, Vectors> sums;
        sums.fill(Float4(0.0f));
        for (int k = 0; k < taps.count; ++k) {
            const Float4 tap(taps.first[k * taps.stride]);
#pragma GCC unroll 8
            for (int v = 0; v < Vectors; ++v)
                sums[v] += tap * load(window + start + k + v * kLanes);
        }
#pragma GCC unroll 8
        for (int v = 0; v < Vectors; ++v)
            store(output + start + v * kLanes, sums[v]);
    }
    return start;
}

} // namespace

void sliding_dot(tap_set taps, const float* window, float* output, std::int32_t count) {
    std::int32_t i = slide_groups<8>(taps, window, output, 0, count);
    i = slide_groups<4>(taps, window, output, i, count);
    i = slide_groups<1>(taps, window, output, i, count);
    for (; i < count; ++i) {
        float total = 0.0f;
        for (int k = 0; k < taps.count; ++k)
            total += taps.first[k * taps.stride] * window[i + k];
        output[i] = total;
    }
}

} // namespace zdsp
