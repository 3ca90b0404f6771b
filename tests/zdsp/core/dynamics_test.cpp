/*
 * Checks a dynamics group, made of a full-band and one sub-band processor, against a small model
 * of its gain law and timing. A test edits the shared settings, then calls restart() to hand them
 * to both processors and reset the group, and only then feeds levels or audio. process() runs one
 * block of 256 frames beside 64 sub-band samples, the same stretch of time at a quarter of the
 * rate.
 */
#include "zdsp/core/mband_dynamics.h"

#include "tests/support/Signals.h"
#include "tests/zdsp/core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace zelvo::test;

namespace {

constexpr int k_block = 256;
constexpr auto k_compressor = zdsp_dynamics_light_parameters_dmode_compressor;
constexpr auto k_expander = zdsp_dynamics_light_parameters_dmode_expander;
constexpr auto k_limiter = zdsp_dynamics_light_parameters_dmode_limiter;

class Dynamics : public testing::Test {
protected:
    Dynamics() {
        zdsp_mband_dynamics_init(&group, 1, 1, gains.data(), nullptr, 4, memory.running());
        zdsp_mband_dynamics_prepare(&group, 48000);
    }

    void restart() {
        zdsp_dynamics_set_parameters(group.full, &settings);
        zdsp_dynamics_set_parameters(group.bands[0], &settings);
        zdsp_mband_dynamics_reset(&group);
    }

    /// One block, and the sub-band signal beside it.
    Channels process(Channels audio) {
        float* band_signal = band.data();
        zdsp_mband_dynamics_process(&group, k_block, static_cast<int>(audio.size()), pointers(audio).data(),
                                    &band_signal);
        return audio;
    }

    // The knee starts at the threshold: the quadratic and the straight part both give knee / 2
    // where excess equals knee, and a knee of 0 skips the division. With the fixture's initial
    // settings a level of 0 dB is 20 dB over the threshold, ratio 2 halves that, and the gain is
    // -10 dB.
    double static_gain_db(double level_db) const {
        const double direction = settings.mode == k_expander ? -1 : 1;
        const double excess =
            std::max(0.0, direction * (level_db + settings.input_gain_db - settings.threshold_db));
        const double slope = settings.mode == k_limiter ? 1 : 1 - 1.0 / settings.ratio;
        const double knee = settings.knee_width_dB;
        const double reduction = slope * (excess < knee ? excess * excess / (2 * knee) : excess - knee / 2);
        return settings.input_gain_db + settings.makeup_db -
               std::min<double>(reduction, settings.max_reduction_db);
    }

    static Signal constant(double level_db) { return Signal(k_block, static_cast<float>(fromDb(level_db))); }

    zdsp_dynamics_light_parameters settings{
        .threshold_db = -20, .max_reduction_db = 50, .ratio = 2, .sidechain_subsampling_factor = 1};
    Placement memory{2 * zdsp_dynamics_get_memory_size()};
    Signal gains = Signal(k_block);
    Signal band = Signal(k_block / 4);
    zdsp_mband_dynamics group;
};

TEST_F(Dynamics, FollowsTheStaticCurveOfEveryModeAndDetector) {
    settings = {.threshold_db = -18,
                .max_reduction_db = 9,
                .makeup_db = 2,
                .ratio = 4,
                .sidechain_subsampling_factor = 64,
                .input_gain_db = -3,
                .knee_width_dB = 6};
    for (const auto mode : {k_compressor, k_expander, k_limiter}) {
        for (int step = 0; step < 30; ++step) {
            // Levels run from -35 to 2.7 dB, through the knee and up to the cap. The last gives
            // the compressor 17.7 dB of excess; 0.75 * (17.7 - 3) = 11.025 is limited to 9, so the
            // gain is -3 + 2 - 9 = -10 dB.
            const double level_db = -35 + 1.3 * step;
            settings.mode = mode;
            settings.rms_mode = step % 2;
            restart();
            EXPECT_NEAR(zdsp_dynamics_compute_gain(group.full, static_cast<float>(level_db)),
                        static_gain_db(level_db), 0.001);
            // The peak detector has to find the level in the second channel.
            const auto output =
                process({constant(settings.rms_mode != 0 ? level_db : -80), constant(level_db)});
            EXPECT_NEAR(toDb(output[1].back()) - level_db, static_gain_db(level_db), 0.1)
                << mode << " at " << level_db;
        }
    }
}

TEST_F(Dynamics, AttacksHoldsAndReleasesLikeTheModel) {
    settings.alpha_attack_ms = 2;
    settings.hold_time_ms = 5;
    settings.alpha_release_ms = 20;
    settings.sidechain_subsampling_factor = 16;
    restart();
    constexpr int burst_points = 60;
    constexpr int hold_points = 15;
    double smoothed = 0;
    for (int point = 0; point < 400; ++point) {
        // At 48000 / 16 = 3000 points a second, attack, hold and release last 6, 15 and 60 points.
        // The last loud point, 59, counts as the first held one, so the target first falls at
        // point 74.
        const int releasing = std::max(0, point - (burst_points - 1) - (hold_points - 1));
        smoothed += (1 - std::exp(-1.0 / 6)) * (10 * std::exp(-releasing / 60.0) - smoothed);
        ASSERT_NEAR(zdsp_dynamics_compute_gain(group.full, point < burst_points ? 0 : -60), -smoothed, 0.001)
            << point;
    }
}

TEST_F(Dynamics, SmoothsTheMeanSquareAndKeepsItOverAReset) {
    settings.rms_mode = 1;
    settings.rms_smoothing_time_ms = 10;
    restart();
    process({constant(0), constant(-200)});
    restart();
    // 10 ms are 480 samples, and the near-silent channel halves the mean: 0.5 * (1 - exp(-256 /
    // 480)) is about 0.207, or -6.85 dB. The second restart must leave that value alone.
    EXPECT_NEAR(zdsp_dynamics_get_rms_level_db(group.full),
                10 * std::log10(0.5 * (1 - std::exp(-k_block / 480.0))), 0.03);
}

TEST_F(Dynamics, ASampleThatIsNotAudioNeitherHidesAPeakNorStaysInTheMeanSquare) {
    settings.sidechain_subsampling_factor = 64;
    restart();
    Signal spoilt = constant(0);
    spoilt[k_block - 64] = NAN;
    EXPECT_NEAR(toDb(process({spoilt})[0].back()), static_gain_db(0), 0.1);

    settings.rms_mode = 1;
    settings.rms_smoothing_time_ms = 0.1f;
    restart();
    // The square of 1e30 overflows a float, so even a finite sample could spoil the running mean.
    // The block after it must settle within its 256 samples.
    for (const float sample : {NAN, INFINITY, 1e30f}) {
        process({Signal(k_block, sample)});
        EXPECT_NEAR(toDb(process({constant(0)})[0].back()), static_gain_db(0), 0.1) << sample;
    }
}

TEST_F(Dynamics, RampsBetweenPointsAndGivesTheLastGainToLeftoverFrames) {
    settings.sidechain_subsampling_factor = 4;
    restart();
    Signal seen;
    zdsp_dynamics_set_probe_callback(
        group.full,
        [](float** channels, int, int, const float*, int num_gains, int before, void* context) {
            auto& log = *static_cast<Signal*>(context);
            log.insert(log.end(),
                       {static_cast<float>(before), static_cast<float>(num_gains), channels[0][0]});
        },
        &seen);
    const float points[] = {1, 0.5f};
    Channels audio(2, Signal(10, 8));
    zdsp_dynamics_apply_gains(group.full, pointers(audio).data(), 2, points, 10);
    // The ramp starts at 0 after the reset: 8 times 0.25, 0.5, 0.75 and 1, then down to 0.5 in
    // four steps. Ten frames hold two full groups of 4, and the two left over stay at 0.5.
    EXPECT_EQ(audio, Channels(2, {2, 4, 6, 8, 7, 6, 5, 4, 4, 4}));
    EXPECT_EQ(seen, (Signal{1, 2, 8, 0, 2, 2}));
}

TEST_F(Dynamics, LooksAheadAtEachProcessorsOwnRate) {
    settings.lookahead_time_ms = 2;
    // The hold outlasts the look-ahead, so the reduction set off by an impulse is still in force
    // when the impulse leaves the delay, after 96 samples at 48 kHz or 24 at 12 kHz.
    settings.hold_time_ms = 5;
    restart();
    EXPECT_EQ(zdsp_dynamics_get_latency(group.full), 96);
    band = impulse(k_block / 4);
    const auto output = process({impulse(k_block), impulse(k_block, 3)});
    const auto reduced = static_cast<float>(fromDb(-10));
    EXPECT_LT(maxError(output[0], impulse(k_block, 96, reduced)), 1e-4);
    EXPECT_LT(maxError(output[1], impulse(k_block, 99, reduced)), 1e-4);
    EXPECT_LT(maxError(band, impulse(k_block / 4, 24, reduced)), 1e-4);
}

TEST_F(Dynamics, PassesAudioWithSettingsThatAreAllZeroOrOutOfRange) {
    settings = {
        .alpha_attack_ms = -1, .threshold_db = -20, .max_reduction_db = 50, .lookahead_time_ms = 1e30f};
    restart();
    EXPECT_EQ(zdsp_dynamics_get_latency(group.full), 479);
    // With 479 samples of latency one block cannot fill the delay; after the second, input sample
    // 511 - 479 = 32 is the last one out.
    process({constant(0)});
    EXPECT_EQ(process({constant(0)})[0].back(), 1.0f);
    zdsp_dynamics_get_parameters(group.full, &settings);
    EXPECT_EQ(settings.sidechain_subsampling_factor, 0);
}

TEST_F(Dynamics, SetsSingleFieldsButNotTheLookahead) {
    restart();
    zdsp_dynamics_set_float_param(group.full, 4, -30);
    zdsp_dynamics_set_float_param(group.full, 14, 2.7f);
    zdsp_dynamics_set_float_param(group.full, 8, 5);
    zdsp_dynamics_set_float_param(group.full, 256 + 4, 0);
    // The initial settings would give -5 dB here, so -20 shows that the writes took hold. It also
    // shows that 256 + 4 was not cut down to 4, which would have replaced the -30 by 0.
    EXPECT_NEAR(zdsp_dynamics_compute_gain(group.full, -10), -20, 0.001);
    EXPECT_EQ(zdsp_dynamics_get_latency(group.full), 0);
}

TEST_F(Dynamics, ListensToOtherBandsByTheirLinkWeights) {
    restart();
    const float signal[] = {1, 0.0625f};
    Channels levels{{0, 0}, {-16, -16}};
    zdsp_dynamics_detect_levels(group.full, signal, 2, levels[0].data());
    const float weights[] = {1, 0, 0.5f, 1};
    zdsp_dynamics_gains_from_levels(group.full, pointers(levels).data(), weights, 2, gains.data(), 1, 2);
    // The first band is 20 dB over the threshold and its weight of 0.5 makes that 10, more than
    // the second band's own 4, so ratio 2 gives -5 dB. At the next point it is below the
    // threshold, and the 4 dB give -2.
    EXPECT_NEAR(toDb(gains[0]), -5, 0.001);
    EXPECT_NEAR(toDb(gains[1]), -2, 0.001);
}

} // namespace
