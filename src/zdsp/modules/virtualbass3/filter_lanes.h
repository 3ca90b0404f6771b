/// Up to four fourth-order filters side by side, one in each vector lane. Low-rate blocks are too short for
/// the general cascade, which would spend them filling and draining its pipeline.
#pragma once

#include "support/Simd.h"
#include "zdsp/modules/virtualbass3/low_rate.h"

namespace zdsp::virtualbass3 {

class filter_lanes {
public:
    using lanes = std::array<float, zelvo::simd::kLanes>;
    /// A block of frames, each with a sample for every filter.
    using block = std::array<lanes, k_max_low_frames>;

    /// Takes the coefficients of `filter`, and clears the lane's state.
    void assign(int lane, const fourth_order_filter& filter) {
        for (std::size_t i = 0; i < coefficients_.size(); ++i)
            coefficients_[i][lane] = filter.coefficients[i];
        for (lanes& memory : state_)
            memory[lane] = 0.0f;
    }

    void reset() { state_ = {}; }

    /// `input(k)` gives frame k as a vector.
    template <class Input>
    void process(Input input, block& output, std::int32_t num_frames) {
        section first = load_section(0);
        section second = load_section(1);
        for (std::int32_t k = 0; k < num_frames; ++k)
            zelvo::simd::store(output[k].data(), second.tick(first.tick(input(k))));
        save_state(0, first);
        save_state(1, second);
    }

private:
    using Float4 = zelvo::simd::Float4;

    struct section {
        Float4 b0, b1, b2, c1, c2;
        Float4 s1, s2;

        Float4 tick(Float4 x) {
            const Float4 y = b0 * x + s1;
            s1 = b1 * x + s2 + c1 * y;
            s2 = b2 * x + c2 * y;
            return y;
        }
    };

    section load_section(int index) const {
        const auto weight = [&](int i) {
            return zelvo::simd::load(coefficients_[index * k_biquad_coefficients + i].data());
        };
        const auto memory = [&](int i) {
            return zelvo::simd::load(state_[index * k_biquad_states + i].data());
        };
        return {weight(0), weight(1), weight(2), weight(3), weight(4), memory(0), memory(1)};
    }

    void save_state(int index, const section& source) {
        zelvo::simd::store(state_[index * k_biquad_states].data(), source.s1);
        zelvo::simd::store(state_[index * k_biquad_states + 1].data(), source.s2);
    }

    std::array<lanes, std::size_t{fourth_order_filter::k_sections} * k_biquad_coefficients> coefficients_;
    std::array<lanes, std::size_t{fourth_order_filter::k_sections} * k_biquad_states> state_;
};

} // namespace zdsp::virtualbass3
