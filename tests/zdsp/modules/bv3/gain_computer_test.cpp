/*
 * Checks the compressor and the expander as plain gain computers, one value per frame and without
 * audio. The static curves are pure functions that rewrite an array of levels. The smoothing keeps
 * its state in the device, so the tests feed it runs of frames and compare the gain with closed
 * formulas. A device is initialised in memory that the test owns, then gets its settings and its
 * frame rate.
 */
#include "zdsp/modules/bv3/compressor.h"
#include "zdsp/modules/bv3/expander.h"

#include "tests/zdsp/core/placement.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>

namespace {

using testing::FloatNear;
using testing::Pointwise;

constexpr float k_frame_rate = 187.5f;

// The share of the remaining distance that a one-pole smoother covers in one frame. For 20 ms a
// frame is 1 / 3.75 of the time constant and the step is 0.234.
double step_of(double time_s) {
    return 1 - std::exp(-1 / (k_frame_rate * time_s));
}

class Compressor : public testing::Test {
protected:
    void start(const zdsp_bvfd_compressor_parameters& settings) {
        zdsp_bvfd_compressor_set_parameters(compressor, &settings);
        zdsp_bvfd_compressor_set_rate(compressor, k_frame_rate);
    }

    /// The gain after `frames` frames of one reduction.
    float feed(float reduction_db, int frames) {
        // State carries over from one call to the next, so successive calls form one continuous
        // signal.
        float gain_db = 0;
        while (frames-- > 0)
            gain_db = zdsp_bvfd_compressor_smooth(compressor, reduction_db);
        return gain_db;
    }

    void SetUp() override { zdsp_bvfd_compressor_init(&compressor, memory.running()); }

    zelvo::test::Placement memory{zdsp_bvfd_compressor_get_memory_size()};
    zdsp_bvfd_compressor* compressor = nullptr;
};

TEST_F(Compressor, StaticCurveHasItsKneeAboveTheThreshold) {
    const struct {
        float knee_db;
        float ratio;
        bool enabled;
        std::array<float, 5> output_db;
    } cases[] = {{6, 4, true, {-28, -18, -15.5625f, -11.75f, 0}},
                 {0, 4, true, {-28, -18, -17.25f, -14, 0}},
                 {0, 0, true, {-28, -18, -15, -2, 12}},
                 {6, 4, false, {-30, -20, -17, -4, 10}}};
    // With the 6 dB knee the curve bends from -20 to -14 dB. At -17 the reduction is 0.75 * 3 * 3
    // / 12 = 0.5625, and with 2 dB of makeup the output is -15.5625. At 10 dB the slope asks for
    // 20.25 dB, the maximum allows 12, and the output is 0. A disabled compressor leaves out the
    // makeup too.
    for (const auto& [knee_db, ratio, enabled, output_db] : cases) {
        const zdsp_bvfd_compressor_parameters settings{.threshold_db = -20,
                                                       .knee_width_db = knee_db,
                                                       .max_attenuation_db = 12,
                                                       .makeup_db = 2,
                                                       .ratio = ratio,
                                                       .enabled = enabled};
        std::array<float, 5> levels_db{-30, -20, -17, -4, 10};
        zdsp_bvfd_compressor_curve(&settings, levels_db.data(), 5);
        EXPECT_THAT(levels_db, Pointwise(FloatNear(1e-5f), output_db));
    }
}

TEST_F(Compressor, SettlesWhereItsCapacitorsBalance) {
    for (const bool faster : {false, true}) {
        for (const float attack_ms : {5.0f, 50.0f, 300.0f}) {
            start({.makeup_db = 3,
                   .attack1_ms = attack_ms,
                   .gain_smooth_ms = 10,
                   .faster_release = faster,
                   .enabled = true});
            const double ohms = attack_ms / 1000 / 4.7e-7;
            const double mix = faster ? (ohms + 340750) / 340750 : (ohms + 841000) / 841000;
            // At rest the charge flowing in equals the charge flowing out: balance * (10 - v) = v,
            // hence v = 10 * balance / (1 + balance). The 10000 frames last 53 s, over ten times
            // the longest time constant here, 5.1 s.
            const double balance = step_of(attack_ms / 1000) / step_of(0.04277) +
                                   step_of(ohms * 6.8e-6) / step_of(faster ? 1.6983 : 5.1);
            EXPECT_NEAR(feed(10, 10000), 3 - mix * 10 * balance / (1 + balance), 0.01) << attack_ms;
        }
    }
}

TEST_F(Compressor, HoldsAndReleasesSlowlyOnlyAfterSustainedReduction) {
    start({.hold_time_ms = 100, .attack1_ms = 10, .enabled = true}); // 19 frames of hold
    const float settled_db = feed(10, 2000);
    // 100 ms are 18.75 frames, rounded up to 19. Eighteen frames without reduction leave the gain
    // where it was, and the nineteenth must already rise.
    EXPECT_NEAR(feed(0, 18), settled_db, 1e-3);
    EXPECT_GT(feed(0, 1), settled_db + 0.01f);
    EXPECT_LT(feed(0, 94), -7);

    start({.attack1_ms = 10, .enabled = true});
    // Five frames reach nearly the same depth as the long run, but half a second later the gain is
    // almost back. After 2000 frames it was still below -7 dB at that point.
    EXPECT_LT(feed(10, 5), -7);
    EXPECT_GT(feed(0, 94), -1);
}

TEST_F(Compressor, AnAttackOfZeroDoublesTheFirstStepAndSwitchingOnStartsAfresh) {
    start({.makeup_db = 1, .gain_smooth_ms = 20, .enabled = true});
    // The reduction of 10 counts as 20 in this one frame: 1 - 20 * 0.234 = -3.68 dB. The makeup
    // comes in whole, without smoothing.
    EXPECT_NEAR(feed(10, 1), 1 - 20 * step_of(0.02), 1e-4);
    zdsp_bvfd_compressor_set_float_param(compressor, zdsp_bvfd_compressor_parameters_enabled_tag, 0);
    EXPECT_EQ(feed(10, 1), 0);
    zdsp_bvfd_compressor_set_float_param(compressor, zdsp_bvfd_compressor_parameters_enabled_tag, 1);
    EXPECT_EQ(feed(0, 1), 1);
}

TEST(Expander, StaticCurveHasItsKneeBelowTheThreshold) {
    zdsp_bvfd_expander_parameters settings{
        .threshold_db = -40, .knee_width_db = 4, .max_attenuation_db = 30, .ratio = 3, .enabled = true};
    const std::array<float, 5> input_db{-30, -39, -42, -50, -70};
    auto levels_db = input_db;
    // The knee lies between -44 and -40 dB. -42 loses 2 * 2 * 2 / 8 = 1 dB, -50 loses 2 * 8 = 16,
    // and -70 would lose 56 but stops at 30.
    zdsp_bvfd_expander_curve(&settings, levels_db.data(), 5);
    EXPECT_THAT(levels_db, Pointwise(FloatNear(1e-4f), {-30, -39, -43, -66, -100}));

    settings.ratio = 0;
    levels_db = input_db;
    zdsp_bvfd_expander_curve(&settings, levels_db.data(), 5);
    EXPECT_EQ(levels_db, input_db);
}

TEST(Expander, FadesInWithItsAttackAndClosesBySixDecibelsInAReleaseTime) {
    zelvo::test::Placement memory(zdsp_bvfd_expander_get_memory_size());
    zdsp_bvfd_expander* expander = nullptr;
    zdsp_bvfd_expander_init(&expander, memory.running());
    zdsp_bvfd_expander_set_rate(expander, k_frame_rate);
    EXPECT_EQ(zdsp_bvfd_expander_process(expander, -100), 0);

    const zdsp_bvfd_expander_parameters settings{.threshold_db = -40,
                                                 .max_attenuation_db = 100,
                                                 .ratio = 2,
                                                 .release_ms = 160,
                                                 .attack_ms = 10,
                                                 .enabled = true};
    zdsp_bvfd_expander_set_parameters(expander, &settings);
    // The gain starts from -120 dB, below the 100 dB maximum, and closes in on 0 with the attack:
    // about -70 dB after the first frame.
    for (int frame = 1; frame <= 30; ++frame)
        EXPECT_NEAR(zdsp_bvfd_expander_process(expander, 0), -120 * std::pow(1 - step_of(0.01), frame), 1e-3);

    zdsp_bvfd_expander_set_float_param(expander, zdsp_bvfd_expander_parameters_attack_ms_tag, 0);
    // -50 dB is 10 below the threshold, and a ratio of 2 asks for 10 dB of reduction. The gain
    // falls in a straight line by 0.2 dB a frame and stops at frame 50.
    for (int frame = 1; frame <= 60; ++frame) // 160 ms are 30 frames
        EXPECT_NEAR(zdsp_bvfd_expander_process(expander, -50), std::max(-6.0 * frame / 30, -10.0), 1e-3);
}

} // namespace
