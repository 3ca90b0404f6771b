/*
 * Works in place on an array that holds one gain at each tick end: ticksToLinear has to run first,
 * and expand then fills in the samples, since its lines are straight in linear gain.
 */
#include "dsp/dynamics/GainInterpolator.h"

#include "support/Simd.h"

namespace zelvo {

using simd::Float4;

void ticksToLinear(const SideChain& sideChain, float* gains) {
    sideChain.forEachTick([&](int end) { gains[end] = gainOfDb(gains[end]); });
}

void GainInterpolator::expand(const SideChain& sideChain, float* gains) {
    const int size = sideChain.tickSize;
    const float perSample = 1.0f / static_cast<float>(size);
    // Counting back from the target makes each tick end on it exactly.
    const Float4 firstStepsLeft = Float4(static_cast<float>(size)) - simd::fromLanes(1.0f, 2.0f, 3.0f, 4.0f);
    float previous = previous_;
    sideChain.forEachTick([&](int end) {
        const float target = gains[end];
        const Float4 step((target - previous) * perSample);
        Float4 stepsLeft = firstStepsLeft;
        // A tick of 4 from 0 to 1 has 3, 2, 1 and 0 steps left, which gives 0.25, 0.5, 0.75 and 1.
        for (int i = end + 1 - size; i < end; i += simd::kLanes, stepsLeft -= Float4(simd::kLanes))
            simd::store(gains + i, target - step * stepsLeft);
        previous = target;
    });
    previous_ = previous;
}

} // namespace zelvo
