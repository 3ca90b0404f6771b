/*
 * Checks the slow control laws on their own, without audio: a gain that follows excursion, a
 * suppression amount that follows audibility, and the rule that turns suppression and transients
 * into a threshold. The first two keep state and move at limited rates, so their tests feed block
 * after block for a stated time and continue from where the previous call stopped.
 */
#include "tests/support/Signals.h"
#include "zdsp/modules/xdlimiter/excursion_gain.h"
#include "zdsp/modules/xdlimiter/reference.h"
#include "zdsp/modules/xdlimiter/suppression.h"
#include "zdsp/modules/xdlimiter/threshold.h"

#include <gtest/gtest.h>

using namespace zelvo::test;

namespace {

constexpr double k_block_seconds = 128.0 / 24000;

TEST(SlowGain, AttacksAtItsSlopeThenSettlesAndRecovers) {
    zdsp_xdlimiter_excursion_gain tracker{};
    zdsp_xdlimiter_excursion_gain_prepare(&tracker, 24000, 128);
    Signal gains(128);
    const auto run = [&](float level, double seconds) {
        const Signal excursion(128, level);
        for (int block = 0; block < seconds / k_block_seconds; ++block)
            zdsp_xdlimiter_excursion_gain_process(&tracker, excursion.data(), gains.data(), 128);
        return toDb(gains[0]);
    };
    EXPECT_NEAR(run(10, 1), -8, 0.05);
    // Half a block at 8 dB per second is 4 dB times the block's duration, so the gain has to ramp
    // within a block instead of stepping between blocks.
    EXPECT_NEAR(toDb(gains[64] / gains[0]), -4 * k_block_seconds, 1e-4);
    // An excursion of 10 is brought back to 1, which takes -20 dB.
    EXPECT_NEAR(run(10, 10), -20, 0.01);
    const double after_two_seconds = run(0, 2);
    EXPECT_NEAR(run(0, 1) - after_two_seconds, 2, 0.02);
    EXPECT_NEAR(run(0, 40), 0, 0.01);
}

TEST(Suppression, SettlesAtTheAudibilityAndWithdrawsAtTheReleaseRate) {
    zdsp_xdlimiter_reference reference{};
    zdsp_xdlimiter_reference_update(&reference, -20);
    EXPECT_EQ(reference.values_db[23], -50);
    zdsp_xdlimiter_reference_update(&reference, -2);
    EXPECT_EQ(reference.values_db[0], -27);

    zdsp_xdlimiter_suppression suppression{.rates = {.attack = 0.5f, .release = 0.05f}};
    zdsp_xdlimiter_suppression_prepare(&suppression, 24000, 128);
    const auto run = [&](const Signal& masking_db, double seconds) {
        for (int block = 0; block < seconds / k_block_seconds; ++block)
            zdsp_xdlimiter_suppression_process(&suppression, masking_db.data(), reference.values_db.data(), 3,
                                               0);
        return zdsp_xdlimiter_suppression_amount(&suppression);
    };
    // The bands are 50, 0 and 40 dB below the reference; each counts up to 50, so the amount is 90
    // / 150 = 0.6.
    EXPECT_NEAR(run({-27 - 50, 0, -27 - 40}, 2), 90.0 / 150, 0.005);
    EXPECT_NEAR(run({0, 0, 0}, 4), 0.6 - 4 * 0.05, 0.01);
}

TEST(ThresholdRule, DropsWithSuppressionAndRisesWithTransients) {
    const zdsp_xdlimiter_threshold rule{
        .transient_room_db = 4, .ceiling_db = -7, .floor_db = -16, .maximum_db = -10};
    // The values fit a line from maximum to floor plus a transient room that shrinks by 90 % at
    // full suppression. Halfway that is -13 + 4 * 0.5 * 0.55 = -11.9; with a transient alone, -6
    // is capped at -7.
    const float cases[][3] = {{0, 0, -10}, {1, 0, -16}, {0, 1, -7}, {1, 1, -15.6f}, {0.5f, 0.5f, -11.9f}};
    for (const auto& [suppression, transient, expected_db] : cases)
        EXPECT_FLOAT_EQ(zdsp_xdlimiter_threshold_compute(&rule, suppression, transient), expected_db);
}

} // namespace
