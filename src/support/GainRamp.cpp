/*
 * Runs the three ramp operations through one loop that works on four samples at a time and
 * finishes the rest singly. Each operation is a generic lambda, since it is called with vectors
 * first and with plain floats for the rest.
 */
#include "support/GainRamp.h"

#include "support/Simd.h"

namespace zelvo {
namespace {

/// output[k] = operation(gain, inputs[k]...). Gains come from the index, so no error accumulates.
template <class Operation, class... Inputs>
void alongRamp(GainRamp ramp, Operation operation, float* output, int count, const Inputs*... inputs) {
    simd::Float4 index = simd::fromLanes(0, 1, 2, 3);
    int k = 0;
    for (; k + simd::kLanes <= count; k += simd::kLanes) {
        // The inputs of a step are loaded before its result is stored, which is what lets output
        // be one of them.
        simd::store(output + k, operation(ramp.start + index * ramp.step, simd::load(inputs + k)...));
        index += static_cast<float>(simd::kLanes);
    }
    // Carries on at the k where the vectors stopped: of 6 samples, 4 and 5 are done here.
    for (; k < count; ++k)
        output[k] = operation(ramp.start + static_cast<float>(k) * ramp.step, inputs[k]...);
}

} // namespace

void GainRamp::fill(float* output, int count) const {
    const auto identity = [](auto gain) { return gain; };
    alongRamp(*this, identity, output, count);
}

void GainRamp::apply(const float* input, float* output, int count) const {
    const auto scale = [](auto gain, auto sample) { return sample * gain; };
    alongRamp(*this, scale, output, count, input);
}

void GainRamp::mix(const float* input, float* output, int count) const {
    const auto accumulate = [](auto gain, auto sample, auto sum) { return sum + sample * gain; };
    // The output is passed as a second input too, so that the lambda receives the old value as
    // sum.
    alongRamp(*this, accumulate, output, count, input, output);
}

} // namespace zelvo
