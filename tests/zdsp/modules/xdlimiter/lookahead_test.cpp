/*
 * Runs the look-ahead limiter in place over stereo audio, block by block, and checks the level it
 * holds, its channel link, its recovery and its delay. The fixture places the limiter in memory
 * sized from its layout and prepares it for 48 kHz. Gain and delayed audio carry over between
 * runs, so tests that need a fresh start reset it first.
 */
#include "zdsp/modules/xdlimiter/lookahead.h"

#include "tests/support/Signals.h"
#include "tests/zdsp/core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zelvo::test;

namespace {

constexpr int k_block = 256;
// A little over a second, 48128 samples, because the run helper steps in whole blocks and would
// read past the end of a partial one.
constexpr size_t k_second = 188 * size_t{k_block};

class Lookahead : public testing::Test {
protected:
    Lookahead() {
        zdsp_xdlimiter_lookahead_init(&limiter, &layout, memory.running());
        zdsp_xdlimiter_lookahead_prepare(limiter, 2, 48000, 64);
    }

    Channels run(Channels audio, float transient = 0) const {
        for (size_t start = 0; start < audio[0].size(); start += k_block) {
            const auto block = pointers(audio, start);
            zdsp_xdlimiter_lookahead_process(limiter, block.data(), block.data(), k_block, transient);
        }
        return audio;
    }

    // Declared before the memory, whose size is computed from it.
    const zdsp_xdlimiter_lookahead_layout layout{2, k_block};
    Placement memory{zdsp_xdlimiter_lookahead_get_memory_size(&layout)};
    zdsp_xdlimiter_lookahead* limiter = nullptr;
};

TEST_F(Lookahead, BringsASteadySineToTheThresholdAndLinksOnRequest) {
    const Channels input{sine(k_second, 100, 48000, 2), sine(k_second, 100, 48000, 0.5)};
    const auto unlinked = run(input);
    EXPECT_NEAR(toDb(peak(tail(unlinked[0], 4800))), 0, 0.05);
    // The quiet channel must come through bit for bit, only delayed; once linked it takes the loud
    // channel's gain of 0.5 and ends at 0.25.
    EXPECT_EQ(unlinked[1], delayed(input[1], 128));

    zdsp_xdlimiter_lookahead_set_link(limiter, true);
    EXPECT_NEAR(toDb(peak(tail(run(input)[1], 4800))), toDb(0.25), 0.05);
}

TEST_F(Lookahead, HoldsRandomBurstsNearTheThreshold) {
    Signal bursts = noise(2 * k_second);
    const Signal levels = noise(bursts.size() / 700 + 1, 20, 7);
    // The level changes every 700 samples, which is no multiple of the block, so jumps land at
    // varying places within blocks.
    for (size_t i = 0; i < bursts.size(); ++i)
        bursts[i] *= static_cast<float>(fromDb(levels[i / 700]));
    for (const float transient : {0.0f, 1.0f})
        EXPECT_LT(toDb(peak(run({bursts, bursts}, transient)[0])), 0.5) << transient;
}

TEST_F(Lookahead, RecoversSoonerAfterATransient) {
    const auto gain_db_30_ms_after_a_peak = [&](float transient) {
        // Without the reset the second measurement would start from the gain the first one left
        // behind.
        zdsp_xdlimiter_lookahead_reset(limiter);
        Signal input(size_t{6} * k_block, 0.1f);
        input[10] = 2;
        const Signal output = run({input, input}, transient)[0];
        // The peak of 2 leaves 128 samples later at 1, so the gain is down by 6.02 dB at that
        // moment. The last sample comes 1397 samples, about 29 ms, after it.
        EXPECT_NEAR(output[10 + 128], 1, 0.002);
        return toDb(output.back() / 0.1);
    };
    // The shape has fallen by half of its 38 steps, and the release can only lag it.
    EXPECT_LT(gain_db_30_ms_after_a_peak(0), -6.02 * std::pow(1 - 0.25, 2));
    EXPECT_GT(gain_db_30_ms_after_a_peak(1), -0.1);
}

TEST_F(Lookahead, ReportsItsDelayAndNoneWhileDisabled) {
    EXPECT_EQ(zdsp_xdlimiter_lookahead_prepare(limiter, 2, 48000, 0), -1);
    // 1 ms is 48 samples, which with 128 makes 176. A look-ahead of 100 ms would be 4800 samples
    // but is held to a latency of 512.
    const std::pair<zdsp_xdlimiter_lookahead_config, int> cases[] = {
        {{.lookahead_ms = 1}, 176}, {{.lookahead_ms = 100}, 512}, {{.enabled = false}, 0}};
    const Channels input(2, noise(size_t{4} * k_block, 0.5));
    for (const auto& [config, latency] : cases) {
        zdsp_xdlimiter_lookahead_set_config(limiter, &config);
        zdsp_xdlimiter_lookahead_reset(limiter);
        EXPECT_EQ(zdsp_xdlimiter_lookahead_latency(limiter), latency);
        EXPECT_EQ(run(input)[1], delayed(input[1], latency));
    }
}

} // namespace
