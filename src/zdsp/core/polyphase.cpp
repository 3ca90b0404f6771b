#include "zdsp/core/polyphase.h"

#include "support/Simd.h"
#include "zdsp/core/sliding_dot.h"

#include <algorithm>
#include <cstring>

using namespace zelvo::simd;

namespace {

std::int32_t start(zdsp_polyphase_state* state, const zdsp_polyphase_state& settings,
                   std::int32_t block_size) {
    *state = settings;
    std::fill_n(state->history, state->length + block_size - 1, 0.0f);
    return 0;
}

void append(zdsp_polyphase_state& state, const float* input, std::int32_t count) {
    std::copy_n(input, count, state.history + state.length - 1);
}

void discard_oldest(zdsp_polyphase_state& state, std::int32_t count) {
    std::memmove(state.history, state.history + count, (state.length - 1) * sizeof(float));
}

/// The taps against four windows that lie `hop` samples apart, one result in each lane.
Float4 dot_four_windows(const float* taps, std::int32_t num_taps, const float* window, std::int32_t hop) {
    const float* windows[] = {window, window + hop, window + 2 * hop, window + 3 * hop};
    Float4 sums[] = {Float4(0.0f), Float4(0.0f), Float4(0.0f), Float4(0.0f)};
    int k = 0;
    for (; k + kLanes <= num_taps; k += kLanes) {
        const Float4 four_taps = load(taps + k);
#pragma GCC unroll 4
        for (int w = 0; w < kLanes; ++w)
            sums[w] += four_taps * load(windows[w] + k);
    }
    transpose(sums[0], sums[1], sums[2], sums[3]);
    Float4 totals = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; k < num_taps; ++k)
        totals += taps[k] * fromLanes(windows[0][k], windows[1][k], windows[2][k], windows[3][k]);
    return totals;
}

} // namespace

std::int32_t zdsp_polyphase_decimator_init(zdsp_polyphase_state* state, std::int32_t num_taps,
                                           std::int32_t factor, const float* coefficients, float* history,
                                           std::int32_t block_size) {
    if (factor < 1 || num_taps < 1 || block_size % factor != 0)
        return zdsp::k_multirate_mismatch;
    return start(state, {coefficients, history, num_taps, factor}, block_size);
}

std::int32_t zdsp_polyphase_interpolator_init(zdsp_polyphase_state* state, std::int32_t factor,
                                              std::int32_t num_taps, const float* coefficients,
                                              float* history, std::int32_t block_size) {
    if (factor < 1 || num_taps < 1 || num_taps % factor != 0)
        return zdsp::k_multirate_mismatch;
    return start(state, {coefficients, history, num_taps / factor, factor}, block_size);
}

void zdsp_polyphase_decimate(zdsp_polyphase_state* state, const float* input, float* output,
                             std::int32_t count) {
    const auto [taps, history, num_taps, factor] = *state;
    const std::int32_t num_outputs = count / factor;
    append(*state, input, num_outputs * factor);
    std::int32_t j = 0;
    for (; j + kLanes <= num_outputs; j += kLanes)
        store(output + j, dot_four_windows(taps, num_taps, history + j * factor, factor));
    for (; j < num_outputs; ++j)
        output[j] = dot(taps, history + j * factor, num_taps);
    discard_oldest(*state, num_outputs * factor);
}

void zdsp_polyphase_interpolate(zdsp_polyphase_state* state, const float* input, float* output,
                                std::int32_t count) {
    constexpr std::int32_t k_chunk = 128;
    const auto [taps, history, taps_per_phase, factor] = *state;
    append(*state, input, count);
    for (std::int32_t done = 0; done < count; done += k_chunk) {
        const std::int32_t length = std::min(k_chunk, count - done);
        for (int phase = 0; phase < factor; ++phase) {
            float values[k_chunk];
            zdsp::sliding_dot({taps + factor - 1 - phase, taps_per_phase, factor}, history + done, values,
                              length);
            for (std::int32_t i = 0; i < length; ++i)
                output[(done + i) * factor + phase] = values[i];
        }
    }
    discard_oldest(*state, count);
}
