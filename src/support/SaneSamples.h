/// Whether a block holds audio at all: every sample finite and within a level that no effect makes of sane
/// input. One pass of a multiply, a subtraction and an addition for four samples, cheap enough to run on
/// every block on the audio thread.
#pragma once

#include "support/Simd.h"

namespace zelvo {

/// 2^50, about 300 dB above full scale: the smallest magnitude that is not audio. An effect boosts by some
/// tens of dB, so only input that is not audio, or a recursion that such input has wrecked, comes near it.
/// Below it, the energy of a long block of samples is still a float (4096 · 2^100 < 2^128), so a level
/// detector fed with them has not overflowed yet.
inline constexpr float kFirstMagnitudeNotAudio = 0x1p50f;

/// False when a sample is NaN or infinite, or its magnitude is `kFirstMagnitudeNotAudio` or more.
inline bool areSaneSamples(const float* samples, int count) {
    using namespace simd;
    // Scaling by a power of two is exact, and overflows to infinity from just that magnitude up. x - x is
    // then 0 for every sample but NaN for the others, and the sum shows it. ARMv7 has no vector float
    // comparison that the compiler would use here.
    constexpr float kScale = 0x1p78f;
    static_assert(double{kScale} * kFirstMagnitudeNotAudio == 0x1p128);
    Float4 lanes(0.0f);
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        const Float4 scaled = load(samples + i) * Float4(kScale);
        lanes += scaled - scaled;
    }
    float total = sum(lanes);
    for (; i < count; ++i) {
        const float scaled = samples[i] * kScale;
        total += scaled - scaled;
    }
    return total == 0.0f;
}

} // namespace zelvo
