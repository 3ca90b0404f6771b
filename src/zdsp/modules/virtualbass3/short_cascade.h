/// One or two second-order sections on one channel, a sample at a time. So few would leave most lanes of the
/// general cascade idle, and run faster without it.
#pragma once

#include "zdsp/core/biquad_cascade.h"

#include <array>
#include <cstdint>

namespace zdsp::virtualbass3 {

template <int Sections>
struct short_cascade {
    static constexpr int k_sections = Sections;

    std::array<float, std::size_t{Sections} * k_biquad_coefficients> coefficients;
    std::array<float, std::size_t{Sections} * k_biquad_states> state;

    float* section(int index) { return coefficients.data() + index * k_biquad_coefficients; }

    void reset() { state = {}; }

    /// Works on a copy, which the compiler can keep in registers.
    void process(const float* input, float* output, std::int32_t num_frames) {
        short_cascade running = *this;
        for (std::int32_t k = 0; k < num_frames; ++k)
            output[k] = running.tick(input[k]);
        state = running.state;
    }

    /// One sample, for use inside a feedback loop.
    float tick(float sample) {
#pragma GCC unroll 2
        for (int index = 0; index < k_sections; ++index) {
            const float* weights = section(index);
            float* memory = state.data() + index * k_biquad_states;
            const float output = weights[0] * sample + memory[0];
            memory[0] = weights[1] * sample + memory[1] + weights[3] * output;
            memory[1] = weights[2] * sample + weights[4] * output;
            sample = output;
        }
        return sample;
    }
};

using second_order_filter = short_cascade<1>;
using fourth_order_filter = short_cascade<2>;

} // namespace zdsp::virtualbass3
