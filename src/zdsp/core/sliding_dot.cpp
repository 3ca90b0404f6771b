#include "zdsp/core/sliding_dot.h"

#include "support/Simd.h"

using namespace zelvo::simd;

namespace zdsp {
namespace {

/// Writes whole groups of `Vectors` x 4 outputs from `start` on, and returns where it stopped. Each tap
/// is loaded once for a group, and the group's sums, which stay in registers, are independent of each
/// other. Every sum adds its products in the order of the taps.
template <int Vectors>
std::int32_t slide_groups(tap_set taps, const float* window, float* output, std::int32_t start,
                          std::int32_t count) {
    static_assert(Vectors >= 1 && Vectors <= 6);
    for (; start + Vectors * kLanes <= count; start += Vectors * kLanes) {
        Float4 s0(0.0f), s1(0.0f), s2(0.0f), s3(0.0f), s4(0.0f), s5(0.0f);
        const float* tap = taps.first;
        const float* samples = window + start;
        const float* const last_tap = taps.first + taps.count * taps.stride;
        for (; tap != last_tap; tap += taps.stride, samples -= Vectors * kLanes - 1) {
            const Float4 weight(*tap);
            s0 = multiplyAdd(weight, loadAdvancing(samples), s0);
            if constexpr (Vectors > 1) {
                s1 = multiplyAdd(weight, loadAdvancing(samples), s1);
            }
            if constexpr (Vectors > 2) {
                s2 = multiplyAdd(weight, loadAdvancing(samples), s2);
            }
            if constexpr (Vectors > 3) {
                s3 = multiplyAdd(weight, loadAdvancing(samples), s3);
            }
            if constexpr (Vectors > 4) {
                s4 = multiplyAdd(weight, loadAdvancing(samples), s4);
            }
            if constexpr (Vectors > 5) {
                s5 = multiplyAdd(weight, loadAdvancing(samples), s5);
            }
        }
        float* out = output + start;
        store(out, s0);
        if constexpr (Vectors > 1)
            store(out + kLanes, s1);
        if constexpr (Vectors > 2)
            store(out + 2 * kLanes, s2);
        if constexpr (Vectors > 3)
            store(out + 3 * kLanes, s3);
        if constexpr (Vectors > 4)
            store(out + 4 * kLanes, s4);
        if constexpr (Vectors > 5)
            store(out + 5 * kLanes, s5);
    }
    return start;
}

} // namespace

void sliding_dot(tap_set taps, const float* window, float* output, std::int32_t count) {
    std::int32_t i = slide_groups<6>(taps, window, output, 0, count);
    if (count - i >= 3 * kLanes)
        i = slide_groups<3>(taps, window, output, i, count);
    i = slide_groups<1>(taps, window, output, i, count);
    for (; i < count; ++i) {
        float total = 0.0f;
        for (int k = 0; k < taps.count; ++k)
            total += taps.first[k * taps.stride] * window[i + k];
        output[i] = total;
    }
}

} // namespace zdsp
