/// The inner loop of the FIR filters and the interpolator: a set of taps slid along a window of samples.
#pragma once

#include <cstdint>

namespace zdsp {

/// Taps that lie `stride` floats apart.
struct tap_set {
    const float* first;
    std::int32_t count;
    std::int32_t stride = 1;
};

/// output[i] = the sum over k of tap k times window[i + k]. The window may not overlap the output.
void sliding_dot(tap_set taps, const float* window, float* output, std::int32_t count);

} // namespace zdsp
