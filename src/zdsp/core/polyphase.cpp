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
            sums[w] = multiplyAdd(four_taps, load(windows[w] + k), sums[w]);
    }
    transpose(sums[0], sums[1], sums[2], sums[3]);
    Float4 totals = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    for (; k < num_taps; ++k)
        totals += taps[k] * fromLanes(windows[0][k], windows[1][k], windows[2][k], windows[3][k]);
    return totals;
}

/// Four sums of a decimation by two, one in each lane, as `dot_four_windows` forms them: the taps in four
/// interleaved runs, added up in pairs, then the taps left over.
struct decimation_sums {
    Float4 runs[kLanes] = {Float4(0.0f), Float4(0.0f), Float4(0.0f), Float4(0.0f)};

    void add_four_taps(Float4 four_taps, const float* window) {
        // The samples of four outputs at an even tap and at the odd one after it.
        const Deinterleaved first = loadDeinterleaved(window);
        const Deinterleaved second = loadDeinterleaved(window + 2);
        runs[0] = multiplyAddLane<0>(first.even, four_taps, runs[0]);
        runs[1] = multiplyAddLane<1>(first.odd, four_taps, runs[1]);
        runs[2] = multiplyAddLane<2>(second.even, four_taps, runs[2]);
        runs[3] = multiplyAddLane<3>(second.odd, four_taps, runs[3]);
    }

    Float4 total(const float* taps, int k, std::int32_t num_taps, const float* window) const {
        Float4 totals = (runs[0] + runs[1]) + (runs[2] + runs[3]);
        for (; k < num_taps; ++k)
            totals += taps[k] * loadDeinterleaved(window + k).even;
        return totals;
    }
};

/// Four outputs of a decimation by two from `window` on, or with `Groups` 2, eight.
template <int Groups>
void decimate_by_two(const float* taps, std::int32_t num_taps, const float* window, float* output) {
    static_assert(Groups == 1 || Groups == 2);
    constexpr int k_group_span = 2 * kLanes;
    // Named sums, as an array of `Groups` costs ARMv7 an instruction or two more for each window.
    decimation_sums low, high;
    int k = 0;
    for (; k + kLanes <= num_taps; k += kLanes) {
        const Float4 four_taps = load(taps + k);
        low.add_four_taps(four_taps, window + k);
        if constexpr (Groups == 2)
            high.add_four_taps(four_taps, window + k_group_span + k);
    }
    store(output, low.total(taps, k, num_taps, window));
    if constexpr (Groups == 2)
        store(output + kLanes, high.total(taps, k, num_taps, window + k_group_span));
}

/// Sixteen inputs' worth of an interpolation by two: both phases read the same samples. Named sums, which
/// the compiler keeps in registers where it would keep an array in memory.
struct interpolation_sums {
    static constexpr int k_inputs = 4 * kLanes;

    Float4 early0 = Float4(0.0f), early1 = Float4(0.0f), early2 = Float4(0.0f), early3 = Float4(0.0f);
    Float4 late0 = Float4(0.0f), late1 = Float4(0.0f), late2 = Float4(0.0f), late3 = Float4(0.0f);

    /// Phase 0 takes lane `OddLane` of `taps`, which holds the odd tap of a pair; phase 1 lane `EvenLane`.
    /// Moves `samples` on by one.
    template <int OddLane, int EvenLane>
    void add_tap(Float4 taps, const float*& samples) {
        const Float4 s0 = loadAdvancing(samples);
        const Float4 s1 = loadAdvancing(samples);
        const Float4 s2 = loadAdvancing(samples);
        const Float4 s3 = loadAdvancing(samples, 1 - 3 * kLanes);
        early0 = multiplyAddLane<OddLane>(s0, taps, early0);
        late0 = multiplyAddLane<EvenLane>(s0, taps, late0);
        early1 = multiplyAddLane<OddLane>(s1, taps, early1);
        late1 = multiplyAddLane<EvenLane>(s1, taps, late1);
        early2 = multiplyAddLane<OddLane>(s2, taps, early2);
        late2 = multiplyAddLane<EvenLane>(s2, taps, late2);
        early3 = multiplyAddLane<OddLane>(s3, taps, early3);
        late3 = multiplyAddLane<EvenLane>(s3, taps, late3);
    }

    void store_to(float* output) const {
        storeInterleaved(output, early0, late0);
        storeInterleaved(output + 2 * kLanes, early1, late1);
        storeInterleaved(output + 4 * kLanes, early2, late2);
        storeInterleaved(output + 6 * kLanes, early3, late3);
    }
};

/// `count` inputs and twice as many outputs of an interpolation by two, the two phases of each input
/// together. Each sum adds its products in the order of the taps.
void interpolate_by_two(const float* taps, std::int32_t taps_per_phase, const float* history, float* output,
                        std::int32_t count) {
    constexpr int k_inputs = interpolation_sums::k_inputs;
    std::int32_t i = 0;
    for (; i + k_inputs <= count; i += k_inputs) {
        interpolation_sums sums;
        const float* samples = history + i;
        int k = 0;
        for (; k + 2 <= taps_per_phase; k += 2) {
            const Float4 two_pairs = load(taps + 2 * k);
            sums.add_tap<1, 0>(two_pairs, samples);
            sums.add_tap<3, 2>(two_pairs, samples);
        }
        if (k < taps_per_phase)
            sums.add_tap<1, 0>(fromLanes(taps[2 * k], taps[2 * k + 1], 0.0f, 0.0f), samples);
        sums.store_to(output + 2 * i);
    }
    for (; i < count; ++i) {
        float early = 0.0f;
        float late = 0.0f;
        for (int k = 0; k < taps_per_phase; ++k) {
            early += taps[2 * k + 1] * history[i + k];
            late += taps[2 * k] * history[i + k];
        }
        output[2 * i] = early;
        output[2 * i + 1] = late;
    }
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
    if (factor == 2) {
        for (; j + 2 * kLanes <= num_outputs; j += 2 * kLanes)
            decimate_by_two<2>(taps, num_taps, history + 2 * j, output + j);
        for (; j + kLanes <= num_outputs; j += kLanes)
            decimate_by_two<1>(taps, num_taps, history + 2 * j, output + j);
    }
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
    if (factor == 2) {
        interpolate_by_two(taps, taps_per_phase, history, output, count);
        discard_oldest(*state, count);
        return;
    }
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
