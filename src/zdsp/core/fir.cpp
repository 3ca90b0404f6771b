/*
 * Filters a block with the taps, then adds recursive sections for the part of the response that
 * the taps do not reach. The order is filter, sections, shift: the filter puts the input behind
 * the old samples in `history`, the sections read the front of that same array, and the shift then
 * drops the oldest samples. Sections advance four to a vector, with their states loaded at the
 * start of a block and stored at its end.
 */
#include "zdsp/core/fir.h"

#include "support/Simd.h"
#include "zdsp/core/sliding_dot.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace zelvo::simd;
using zdsp::k_fir_section_coefficients;
using zdsp::k_fir_section_states;

namespace {

/// Up to four sections, one in each lane; spare lanes are silent.
class parallel_lanes {
public:
    parallel_lanes() = default;

    parallel_lanes(const zdsp_fir_sections& part, int first) {
        // Collects one field of four neighbouring sections, `stride` floats apart. A lane past
        // `num_sections` gets 0 without reading the array, and with zero coefficients and states
        // its output stays 0.
        const auto gather = [&](const float* values, int stride) {
            const auto at = [&](int k) { return k < part.num_sections ? values[k * stride] : 0.0f; };
            return fromLanes(at(first), at(first + 1), at(first + 2), at(first + 3));
        };
        b0_ = gather(part.coefficients, k_fir_section_coefficients);
        b1_ = gather(part.coefficients + 1, k_fir_section_coefficients);
        m1_ = gather(part.coefficients + 2, k_fir_section_coefficients);
        m2_ = gather(part.coefficients + 3, k_fir_section_coefficients);
        s0_ = gather(part.states, k_fir_section_states);
        s1_ = gather(part.states + 1, k_fir_section_states);
    }

    // A transposed direct form II step. The new s0 needs the old s1, so s0 is updated first. With
    // b0 = 1, m1 = 0.5 and the rest 0, an impulse of 1 gives 1, 0.5, 0.25.
    Float4 step(Float4 x) {
        const Float4 y = multiplyAdd(b0_, x, s0_);
        s0_ = multiplyAdd(m1_, y, multiplyAdd(b1_, x, s1_));
        s1_ = m2_ * y;
        return y;
    }

    void save(zdsp_fir_sections& part, int first) const {
        // Stops at the last real section, since the state array has no room for spare lanes.
        for (int k = first; k < std::min(first + kLanes, part.num_sections); ++k) {
            part.states[k * k_fir_section_states] = s0_.get(k - first);
            part.states[k * k_fir_section_states + 1] = s1_.get(k - first);
        }
    }

private:
    Float4 b0_, b1_, m1_, m2_, s0_, s1_;
};

/// Adds `Vectors` x 4 sections from `first` on. Two vectors fill the time that one spends waiting.
template <int Vectors>
void add_sections(zdsp_fir_sections& part, int first, const float* input, float* output, std::int32_t count) {
    std::array<parallel_lanes, Vectors> vectors;
    for (int v = 0; v < Vectors; ++v)
        vectors[v] = parallel_lanes(part, first + v * kLanes);
    for (std::int32_t i = 0; i < count; ++i) {
        const Float4 x(input[i]);
        Float4 y = vectors[0].step(x);
        if constexpr (Vectors == 2)
            y += vectors[1].step(x);
        output[i] += sum(y);
    }
    for (int v = 0; v < Vectors; ++v)
        vectors[v].save(part, first + v * kLanes);
}

} // namespace

void zdsp_fir_init(zdsp_fir* fir, std::int32_t num_taps, std::int32_t num_sections, const float* taps,
                   const float* section_coefficients, float* history, float* states, std::int32_t max_block) {
    zdsp_fir_taps_init(&fir->taps, num_taps, taps, history, max_block);
    zdsp_fir_sections_init(&fir->sections, num_sections, section_coefficients, states);
}

void zdsp_fir_process(zdsp_fir* fir, const float* input, float* output, std::int32_t count) {
    zdsp_fir_taps_filter(&fir->taps, input, output, count);
    zdsp_fir_sections_process(&fir->sections, fir->taps.history, output, count);
    zdsp_fir_taps_shift(&fir->taps, count);
}

void zdsp_fir_taps_init(zdsp_fir_taps* part, std::int32_t num_taps, const float* taps, float* history,
                        std::int32_t max_block) {
    *part = {num_taps, history, taps};
    std::fill_n(history, num_taps + max_block, 0.0f);
}

std::int32_t zdsp_fir_taps_process(zdsp_fir_taps* part, const float* input, float* output,
                                   std::int32_t count) {
    zdsp_fir_taps_filter(part, input, output, count);
    zdsp_fir_taps_shift(part, count);
    return part->num_taps;
}

void zdsp_fir_taps_filter(zdsp_fir_taps* part, const float* input, float* output, std::int32_t count) {
    // The copy comes first because `output` may be the same array as `input`.
    std::copy_n(input, count, part->history + part->num_taps);
    // Starting at 1 makes each window end on its own input sample: with 3 taps, output[0] reads
    // history[1] to history[3], and input[0] lies in history[3].
    zdsp::sliding_dot({part->taps, part->num_taps}, part->history + 1, output, count);
}

void zdsp_fir_taps_shift(zdsp_fir_taps* part, std::int32_t count) {
    // The ranges overlap when `count` is below the number of taps. With 4 taps and a block of 2,
    // elements 2 to 5 move to 0 to 3.
    std::memmove(part->history, part->history + count, part->num_taps * sizeof(float));
}

void zdsp_fir_sections_init(zdsp_fir_sections* part, std::int32_t num_sections, const float* coefficients,
                            float* states) {
    *part = {num_sections, states, coefficients};
    std::fill_n(states, num_sections * k_fir_section_states, 0.0f);
}

void zdsp_fir_sections_process(zdsp_fir_sections* part, const float* input, float* output,
                               std::int32_t count) {
    int first = 0;
    // More than four remaining sections take a pair of vectors, even if the second is partly
    // empty: 5 sections run as one pair, 12 as a pair and a single vector.
    for (; part->num_sections - first > kLanes; first += 2 * kLanes)
        add_sections<2>(*part, first, input, output, count);
    if (first < part->num_sections)
        add_sections<1>(*part, first, input, output, count);
}
