/// Linear gain ramps: sample k meets the gain start + k * step, so a ramp stops one step short of the
/// gain that the next one starts from. Input and output may be the same array.
#pragma once

namespace zelvo {

struct GainRamp {
    float start = 1.0f;
    float step = 0.0f;

    /// The ramp that would reach `to` at sample `length`.
    static GainRamp between(float from, float to, int length) {
        return {from, (to - from) / static_cast<float>(length)};
    }

    /// output[k] = gain
    void fill(float* output, int count) const;
    /// output[k] = input[k] * gain
    void apply(const float* input, float* output, int count) const;
    /// output[k] += input[k] * gain
    void mix(const float* input, float* output, int count) const;
};

} // namespace zelvo
