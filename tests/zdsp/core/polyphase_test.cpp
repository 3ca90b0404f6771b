/*
 * Runs polyphase decimators and interpolators over noise in uneven blocks and compares the joined
 * output with one direct convolution of the whole input. The state carries past samples from block
 * to block, so one lost or repeated at a boundary would show up as an error. The same cases of
 * factor and tap count drive both directions.
 */
#include "zdsp/core/polyphase.h"

#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace zelvo::test;

namespace {

// Blocks of every size class that the kernels treat apart: single outputs, fours, eights, long runs.
const std::vector<int> k_block_inputs{1, 4, 16, 3, 20, 128, 7, 64};

Signal reversed(const Signal& taps) {
    return {taps.rbegin(), taps.rend()};
}

struct polyphase_case {
    int factor;
    int num_taps;
};

class Polyphase : public testing::TestWithParam<polyphase_case> {};

TEST_P(Polyphase, DecimatesAsADirectConvolutionOverUnevenBlocks) {
    const auto [factor, num_taps] = GetParam();
    const Signal taps = noise(num_taps, 0.2, 3);
    const int total = std::accumulate(k_block_inputs.begin(), k_block_inputs.end(), 0) * factor;
    const Signal input = noise(total, 1.0, 4);
    const int block_size = 128 * factor;
    // The history needs room for the longest block and for the num_taps - 1 earlier samples that
    // its first output still reaches: 42 taps and a factor of 2 give 41 + 256 = 297.
    Signal history(num_taps + block_size - 1);
    zdsp_polyphase_state state{};
    ASSERT_EQ(
        zdsp_polyphase_decimator_init(&state, num_taps, factor, taps.data(), history.data(), block_size), 0);

    Signal output(total / factor);
    int done = 0;
    for (const int outputs : k_block_inputs) {
        zdsp_polyphase_decimate(&state, input.data() + done * factor, output.data() + done, outputs * factor);
        done += outputs;
    }
    const auto filtered = convolve(input, reversed(taps));
    std::vector<double> expected(output.size());
    for (size_t j = 0; j < expected.size(); ++j)
        expected[j] = filtered[j * factor];
    EXPECT_LT(maxError(output, expected), 1e-5);
}

TEST_P(Polyphase, InterpolatesAsADirectConvolutionOverUnevenBlocks) {
    const auto [factor, num_taps] = GetParam();
    // Here the tap count of the case is meant per phase, which keeps the total a multiple of the
    // factor: 42 becomes 84 for a factor of 2.
    const int taps_per_phase = num_taps;
    const Signal taps = noise(taps_per_phase * factor, 0.2, 5);
    const int total = std::accumulate(k_block_inputs.begin(), k_block_inputs.end(), 0);
    const Signal input = noise(total, 1.0, 6);
    Signal history(taps_per_phase + 128 - 1);
    zdsp_polyphase_state state{};
    ASSERT_EQ(zdsp_polyphase_interpolator_init(&state, factor, taps_per_phase * factor, taps.data(),
                                               history.data(), 128),
              0);

    Signal output(total * factor);
    int done = 0;
    for (const int inputs : k_block_inputs) {
        zdsp_polyphase_interpolate(&state, input.data() + done, output.data() + done * factor, inputs);
        done += inputs;
    }
    Signal stuffed(output.size());
    // The samples are spread out but not scaled by the factor, so the bare interpolator is
    // expected to leave the lower level as it is.
    for (int i = 0; i < total; ++i)
        stuffed[i * factor] = input[i];
    EXPECT_LT(maxError(output, convolve(stuffed, reversed(taps))), 1e-5);
}

// Halving takes its own kernels; three goes the general way. Tap counts with and without a partial group.
INSTANTIATE_TEST_SUITE_P(Factors, Polyphase,
                         testing::Values(polyphase_case{2, 42}, polyphase_case{2, 7}, polyphase_case{2, 3},
                                         polyphase_case{3, 10}));

} // namespace
