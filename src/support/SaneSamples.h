/// Whether a block holds audio at all: every sample finite and within a level that no effect makes of sane
/// input. One pass over four lanes, cheap enough to run on every block on the audio thread.
#pragma once

#include "support/Simd.h"

#include <cmath>

namespace zelvo {

/// 300 dB above full scale. An effect boosts by some tens of dB, so only input that is not audio, or a
/// recursion that such input has wrecked, comes near it. Below it, the energy of a long block of samples is
/// still a float (4096 · 1e30 < 3.4e38), so a level detector fed with them has not overflowed yet.
inline constexpr float kLoudestSaneSample = 1e15f;

/// False when a sample is NaN or infinite, or its magnitude exceeds `kLoudestSaneSample`.
inline bool areSaneSamples(const float* samples, int count) {
    using namespace simd;
    // A comparison with NaN is false, which a maximum would not reliably show.
    const Float4 limit(kLoudestSaneSample);
    auto sane = Float4(0.0f) <= limit;
    int i = 0;
    for (; i + kLanes <= count; i += kLanes)
        sane = sane & (xsimd::abs(load(samples + i)) <= limit);
    bool restSane = true;
    for (; i < count; ++i)
        restSane = restSane && std::abs(samples[i]) <= kLoudestSaneSample;
    return xsimd::all(sane) && restSane;
}

} // namespace zelvo
