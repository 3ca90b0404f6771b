/// What the stages that run at a sixteenth of the audio rate share: their block and their filter.
#pragma once

#include "zdsp/core/biquad_cascade.h"

#include <array>
#include <cstdint>

namespace zdsp::virtualbass3 {

inline constexpr std::int32_t k_decimation = 16;
inline constexpr std::int32_t k_max_low_frames = 16;
inline constexpr std::int32_t k_max_bands = 3;

using low_block = std::array<float, k_max_low_frames>;

/// Two second-order sections in series.
struct fourth_order_filter {
    static constexpr int k_sections = 2;

    std::array<float, k_sections * k_biquad_coefficients> coefficients;
    std::array<float, k_sections * k_biquad_states> state;

    float* section(int index) { return coefficients.data() + index * k_biquad_coefficients; }

    void reset() { state = {}; }

    biquad_channel channel(const float* input, float* output) {
        return {coefficients.data(), state.data(), input, output};
    }

    void process(const float* input, float* output, std::int32_t num_frames) {
        run_biquads(std::array{channel(input, output)}, k_sections, num_frames);
    }

    /// One sample, for use inside a feedback loop.
    float tick(float sample) {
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

} // namespace zdsp::virtualbass3
