/*
 * Splits noise into a decimated low band and, in the complementary case, a full-rate high band,
 * joins them again and compares the results with plain convolutions. A bank lives in memory that
 * bank_under_test owns and gets its stages before it runs. The two-stage test alternates analysis
 * and synthesis block by block, while the ComplementaryBank fixture analyses the whole input in
 * SetUp and leaves synthesis to the tests.
 */
#include "zdsp/core/multirate.h"

#include "tests/support/Reference.h"
#include "tests/zdsp/core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvo::test;

namespace {

// The bank takes its taps in reverse order, the final one weighing the newest sample, so the
// reference turns them round before it convolves.
Signal convolve_reversed(const Signal& input, const Signal& taps) {
    const auto output = convolve(input, Signal(taps.rbegin(), taps.rend()));
    return {output.begin(), output.end()};
}

Signal direct_decimate(const Signal& input, const Signal& taps, size_t factor) {
    const Signal filtered = convolve_reversed(input, taps);
    Signal output(input.size() / factor);
    // Output j falls on input sample j * factor, the first of its group: a factor of 8 keeps
    // samples 0, 8, 16 and so on.
    for (size_t j = 0; j < output.size(); ++j)
        output[j] = filtered[j * factor];
    return output;
}

Signal direct_interpolate(const Signal& input, const Signal& taps, size_t factor) {
    Signal stuffed(input.size() * factor);
    for (size_t i = 0; i < input.size(); ++i)
        stuffed[i * factor] = input[i] * static_cast<float>(factor);
    return convolve_reversed(stuffed, taps);
}

// Noise makes taps without any symmetry that could hide a wrong order.
const Signal k_taps = noise(42, 0.2, 5);
const Signal k_second_taps = noise(56, 0.1, 6);
const zdsp_multirate_stage k_halve{2, 42, 20, k_taps.data()};
const zdsp_multirate_stage k_eighth{8, 56, 24, k_second_taps.data()};

struct bank_under_test {
    explicit bank_under_test(const zdsp_multirate_config& config)
        : memory(zdsp_multirate_get_memory_size(&config)) {
        // This runs in the body, after both members are initialised, so the null default of bank
        // cannot overwrite the pointer that init stores.
        zdsp_multirate_init(&bank, &config, memory.running());
    }

    int set_stages(std::vector<const zdsp_multirate_stage*> stages) const {
        return zdsp_multirate_set_stages(bank, stages.data());
    }

    Placement memory;
    zdsp_multirate_bank* bank = nullptr;
};

TEST(Multirate, TwoStagesMatchDirectConvolutionAlsoAfterAReset) {
    const bank_under_test chain({512, 56, 0, false, 2, 2, 2});
    ASSERT_EQ(chain.set_stages({&k_halve, &k_eighth}), 0);
    EXPECT_EQ(zdsp_multirate_get_total_factor(chain.bank), 16);
    // Each stage delays once in analysis and once in synthesis. The second runs at half the input
    // rate, so its 24 samples last 48 input samples: 40 + 96 = 136.
    EXPECT_EQ(zdsp_multirate_get_latency(chain.bank), 2 * 20 + 2 * 2 * 24);

    Channels input{noise(1024, 1, 1), noise(1024, 1, 2)};
    Channels low(2, Signal(64));
    Channels output(2, Signal(1024));
    for (int run = 0; run < 2; ++run) {
        int start = 0;
        // The lengths add up to 1024 and are multiples of the total factor 16, so the low band
        // advances by whole samples: 1, 32, 7 and 24.
        for (const int length : {16, 512, 112, 384}) {
            const auto low_block = pointers(low, start / 16);
            zdsp_multirate_analyze(chain.bank, pointers(input, start).data(), length, low_block.data(),
                                   nullptr);
            zdsp_multirate_synthesize(chain.bank, low_block.data(), nullptr, length / 16,
                                      pointers(output, start).data());
            start += length;
        }
        for (int c = 0; c < 2; ++c) {
            EXPECT_LT(
                maxError(low[c], direct_decimate(direct_decimate(input[c], k_taps, 2), k_second_taps, 8)),
                1e-5);
            EXPECT_LT(maxError(output[c],
                               direct_interpolate(direct_interpolate(low[c], k_second_taps, 8), k_taps, 2)),
                      1e-5);
        }
        zdsp_multirate_reset(chain.bank);
    }
}

class ComplementaryBank : public testing::Test {
protected:
    static constexpr int k_length = 4096;

    void SetUp() override {
        ASSERT_EQ(split.set_stages({&k_halve}), 0);
        for (int start = 0; start < k_length; start += 256)
            zdsp_multirate_analyze(split.bank, pointers(input, start).data(), 256,
                                   pointers(low, start / 2).data(), pointers(high, start).data());
    }

    Signal synthesize(const float* gains) {
        Channels output{Signal(k_length)};
        for (int start = 0; start < k_length; start += 256)
            zdsp_multirate_synthesize_weighted(split.bank, pointers(low, start / 2).data(),
                                               pointers(high, start).data(), gains, 128,
                                               pointers(output, start).data());
        return output[0];
    }

    const bank_under_test split{{256, 64, 1536, true, 1, 1, 1}};
    Channels input{noise(k_length)};
    Channels low{Signal(k_length / 2)};
    Channels high{Signal(k_length)};
};

TEST_F(ComplementaryBank, ReconstructsTheInputWithAnyDelayThatItHolds) {
    const Signal undelayed = low[0];
    // The delay is clamped between zero and what the bank can hold, which here equals 1536 + 256 =
    // 1792 from its configuration.
    for (const auto& [asked, given] : {std::pair{-5, 0}, {1024, 1024}, {100000, 1792}}) {
        zdsp_multirate_reset(split.bank);
        zdsp_multirate_set_extra_delay(split.bank, asked);
        ASSERT_EQ(zdsp_multirate_get_latency(split.bank), 40 + given);
        // The bank applies the extra delay to the high band during synthesis. The low band is left
        // to the caller, who delays it by half as many samples because it runs at half the rate.
        low[0] = delayed(undelayed, given / 2);
        EXPECT_LT(maxError(synthesize(nullptr), delayed(input[0], 40 + given)), 1e-5);
    }
}

TEST_F(ComplementaryBank, WeightsOnlyTheHighBandAndAfterItsDelay) {
    zdsp_multirate_set_extra_delay(split.bank, 10);
    const Signal gains = noise(256, 1, 9);
    Signal expected = direct_interpolate(low[0], k_taps, 2);
    // Gains follow the output position, not the original one: high sample 0 leaves at position 10
    // and takes gains[10]. The first ten outputs hold the low band alone.
    for (int i = 10; i < k_length; ++i)
        expected[i] += high[0][i - 10] * gains[i % 256];
    EXPECT_LT(maxError(synthesize(gains.data()), expected), 1e-5);
}

TEST_F(ComplementaryBank, RefusesStagesThatDoNotFit) {
    const zdsp_multirate_stage misfits[] = {{4, 42, 20}, {2, 70, 20}, {3, 42, 20},
                                            {0, 42, 20}, {2, 0, 0},   {2, 42, 200}};
    for (const auto& stage : misfits)
        EXPECT_EQ(split.set_stages({&stage}), -2);
    // A refused stage leaves the earlier one in force.
    EXPECT_EQ(zdsp_multirate_first_stage(split.bank)->coefficients, k_taps.data());

    zdsp_polyphase_state state{};
    // 42 taps divide by 3, but a block of 256 does not. In the next call 42 taps cannot be split
    // into 4 equal phases.
    EXPECT_EQ(zdsp_polyphase_decimator_init(&state, 42, 3, k_taps.data(), nullptr, 256), -2);
    EXPECT_EQ(zdsp_polyphase_interpolator_init(&state, 4, 42, k_taps.data(), nullptr, 256), -2);
}

} // namespace
