/*
 * Checks the path of a measurement: generating the sweep, finding impulse responses in a
 * recording, setting their level, detecting the passband and designing the target curve. Each
 * stage is fed synthetic input with a known answer, such as delayed and scaled copies of the
 * sweep, or spectra with Butterworth slopes whose crossing points can be calculated. Small helpers
 * build those inputs. Passband edges are found on a grid of bins, so many of them are compared
 * with a tolerance of one bin.
 */
#include "tests/wmx/ArrayChecks.h"
#include "wmx/ImpulseResponse.h"
#include "wmx/MeasurementAnalysis.h"
#include "wmx/Passband.h"
#include "wmx/Sweep.h"
#include "wmx/TargetCurve.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

ArrayXf impulses(int length, std::initializer_list<std::pair<int, float>> spikes) {
    ArrayXf signal = ArrayXf::Zero(length);
    for (auto [position, height] : spikes)
        signal[position] = height;
    return signal;
}

// The fade over the top 1 Hz covers 4800 * ln(20000 / 19999) / ln(1000) = 0.03 of a sample, so the
// last value is that of the plain chirp.
TEST(Sweep, MatchesScipysLogarithmicChirp) {
    const std::vector<float> sweep = generateSweep(4800, 20, 20000, 0, 1, kRate, 1);
    ASSERT_EQ(sweep.size(), 4800u);
    EXPECT_TRUE(near(floats({sweep[1], sweep[100], sweep[1000], sweep[2500], sweep[4000], sweep[4799]}),
                     doubles({0.0026204219, 0.27792901, -0.415673443, 0.966562011, 0.695116893, 0.998075716}),
                     1e-6));
    EXPECT_TRUE(generateSweep(1, 20, 20000, 0, 1, kRate, 0).empty());
    EXPECT_EQ(generateShapedSweep(100, 20, 20000, 0, 0, kRate, 0, ArrayX2f{{100, 1}}).size(), 0);
}

/// Four octaves from 1 kHz, 100 samples each.
ArrayXf plainSweep() {
    return toArray(generateSweep(400, 1000, 16000, 0, 1, kRate, 0));
}

TEST(Sweep, FadesOutOverTheTopAndRepeatsAfterSilence) {
    // A fade 8000 Hz wide begins at 8000 Hz, three octaves up and so at sample 300. Widths that
    // reach below the first frequency start the fade at sample 0.
    for (auto [widthHz, start] : {std::pair{8000, 300}, {15500, 0}, {20000, 0}}) {
        const ArrayXf signal = toArray(generateSweep(400, 1000, 16000, 50, 3, kRate, widthHz));
        ArrayXf expected = ArrayXf::Zero(450);
        expected.head(400) = plainSweep();
        // The phase uses i + 1, so that the last sample reaches cos²(pi / 2) = 0.
        for (int i = start; i < 400; ++i)
            expected[i] *= std::pow(std::cos(kPi / 2 * (i + 1 - start) / (400 - start)), 2);
        EXPECT_TRUE(near(signal, expected.replicate(3, 1).eval(), 1e-6)) << widthHz;
        EXPECT_EQ(signal[399], 0);
    }
}

TEST(Sweep, ShapingRampsTheGainOfTheFirstSweepOnly) {
    const auto expectGain = [](const ArrayX2f& gains, auto gainAt) {
        const ArrayXf signal = generateShapedSweep(400, 1000, 16000, 0, 2, kRate, 0, gains);
        EXPECT_TRUE(near(signal.head(400), plainSweep() * tabulate(400, gainAt), 1e-6));
        EXPECT_TRUE(near(signal.tail(400), plainSweep(), 0));
    };
    // The gain is linear over log frequency: 2000 Hz is sample 100 and 8000 Hz sample 300, so
    // between them it is i / 100, held at 1 and 3 outside.
    expectGain(ArrayX2f{{2000, 1}, {8000, 3}}, [](int i) { return std::clamp(i / 100.0, 1.0, 3.0); });
    expectGain(ArrayX2f{{4000, 1}, {4000, 3}}, [](int i) { return i < 200 ? 1 : 3; });
    // Points beyond the sweep count as lying at its ends, so the gain runs from 0 at the first
    // sample towards 1 at the last.
    expectGain(ArrayX2f{{10, 0}, {90000, 1}}, [](int i) { return i / 400.0; });
    expectGain(ArrayX2f{{4000, 2}}, [](int) { return 2; });
    expectGain({}, [](int) { return 1; });
}

TEST(ImpulseResponse, PeakAndOnset) {
    EXPECT_EQ(peakIndex(floats({0.5, -2, 2, 1})), 1);
    EXPECT_EQ(peakIndex({}), 0);
    const ArrayXf rising = floats({0.01, 0.05, -0.2, 1});
    EXPECT_EQ(onsetIndex(rising, 0.1f), 2);
    EXPECT_EQ(onsetIndex(rising, 1), 3);
    EXPECT_EQ(onsetIndex(rising, 1.5f), -1);
    // A threshold this low is answered with -1 although the first sample already exceeds it.
    EXPECT_EQ(onsetIndex(rising, 0.0005f), -1);
    EXPECT_EQ(onsetIndex({}, 0.1f), -1);
}

TEST(ImpulseResponse, FilterSignalMatchesScipy) {
    const ArrayXd signal = doubles({1, -2, 0.5, 0, 3, 0});
    // The numerator comes first, and both polynomials are divided by the leading denominator
    // coefficient: the first output is 0.5 * 1 / 2 = 0.25.
    EXPECT_TRUE(near(filterSignal(doubles({0.5, -0.2, 0.1, 0.3}), doubles({2, -0.6, 0.4}), signal),
                     doubles({0.25, -0.525, 0.1675, 0.15525, 0.488075, -0.1096275}), 1e-12));
    EXPECT_TRUE(near(filterSignal(doubles({1}), doubles({2}), signal), signal / 2, 0));
    EXPECT_EQ(filterSignal(doubles({1}), doubles({0, 1}), signal).size(), 0);
}

TEST(ImpulseResponse, ClarityComparesEarlyWithLateEnergy) {
    // The blip at 20 lies more than 50 samples before the onset, so it counts as neither.
    const ArrayXf response = impulses(1000, {{20, 0.09f}, {100, 1}, {600, 0.1f}});
    // 5 ms are 240 samples: the unit pulse at 100 is early and the one at 600 late, an energy
    // ratio of 1 / 0.01 or 20 dB. Counting the blip as early would add 0.035 dB, more than the
    // tolerance.
    EXPECT_NEAR(clarityDb(response, 5, 48000), 20, 0.01);
    EXPECT_GT(clarityDb(response, 12, 48000), 100);

    // 19 ms are 912 samples, and 100 + 912 is past the end of the response.
    EXPECT_EQ(clarityDb(response, 19, 48000), -1);
    EXPECT_EQ(clarityDb(response, -2, 48000), -1);
    EXPECT_EQ(clarityDb(response, 5, 30000), -1);
    EXPECT_EQ(clarityDb(ArrayXf::Zero(1000), 5, 48000), -1);
    EXPECT_EQ(clarityDb({}, 5, 48000), -1);
}

TEST(ImpulseResponse, AWindowPlacesThePeakAsFarAsItCan) {
    // The window of 100 samples wants the peak a quarter in, at 25, so a peak at 500 gives a start
    // of 475. The start is held to `maxStart` (0 sets no limit), to 0 from below, and to 1000 -
    // 100 = 900 at the end. A response of 60 samples is padded with zeros.
    const struct {
        int responseLength, peak, maxStart, start;
    } cases[] = {
        {1000, 500, 0, 475}, {1000, 500, 450, 450}, {1000, 10, 0, 0}, {1000, 990, 0, 900}, {60, 50, 0, 0}};
    for (const auto& test : cases) {
        int start = -1;
        const ArrayXf response = impulses(test.responseLength, {{test.peak, -2}});
        const ArrayXf window = extractAroundPeak(response, 100, 0.25f, &start, test.maxStart);
        EXPECT_EQ(start, test.start);
        EXPECT_TRUE(near(window, impulses(100, {{test.peak - test.start, -2}}), 0)) << test.peak;
    }
}

// Builds recordings with one sweep per period of 3000 samples. The excitation is 1500 samples of
// sweep and 1500 of silence, so a delay of up to 1500 stays within its turn.
class MeasurementAnalysis : public testing::Test {
protected:
    static constexpr int kPeriod = 3000;

    /// The excitation once for each (delay, gain), a period apart.
    ArrayXf record(const std::vector<std::pair<int, float>>& arrivals) const {
        ArrayXf recording = ArrayXf::Zero(std::ssize(arrivals) * kPeriod);
        for (int turn = 0; auto [delay, gain] : arrivals)
            recording.segment(kPeriod * turn++ + delay, 1500) = gain * excitation.head(1500);
        return recording;
    }

    // The recording has three turns whatever `channelCount` says, which lets a test ask for more
    // channels than were recorded. The call fills `table`.
    std::vector<ArrayXf> analyze(int channelCount, int windowLength, const ProgressCallback& progress = {}) {
        const ArrayXf recording = record({{400, 0.25f}, {100, -0.5f}, {1000, 0.1f}});
        return analyzeSequentialResponses(recording, channelCount, excitation, kRate, windowLength, table,
                                          progress);
    }

    const ArrayXf excitation = toArray(generateSweep(1500, 20, 24000, kPeriod - 1500, 1, kRate, 0));
    Eigen::ArrayXXf table;
};

TEST_F(MeasurementAnalysis, FindsEachChannelsResponseDelayAndLevel) {
    std::vector<float> fractions;
    const std::vector<ArrayXf> responses = analyze(3, 512, [&](float fraction) {
        fractions.push_back(fraction);
        return true;
    });
    ASSERT_EQ(responses.size(), 3u);
    // A window of 512 wants the peak in the middle: with a delay of 400 it starts at 144 and shows
    // the peak at 256. A delay of 100 is too short for that, so the window starts at 0.
    EXPECT_TRUE(near(responses[0], impulses(512, {{256, 1}}), 1e-3));
    EXPECT_TRUE(near(responses[1], impulses(512, {{100, -1}}), 1e-3));
    // Delays are in milliseconds after the earliest arrival, (400 - 100) / 48 = 6.25, and levels
    // are relative to the strongest, 0.25 / 0.5 = 0.5.
    EXPECT_TRUE(near(table.col(0), doubles({300, 0, 900}) / 48, 1e-5));
    EXPECT_TRUE(near(table.col(1), floats({0.5, 1, 0.2}), 1e-3));
    EXPECT_THAT(fractions, testing::ElementsAre(0, 1.0f / 3, 2.0f / 3));
}

TEST_F(MeasurementAnalysis, FailsWhenCancelledOrShortOfSamples) {
    // The third window starts 256 samples before its peak at 1000, which leaves 3000 - 744 = 2256
    // samples up to the end of the recording. A window must be shorter than that.
    const int room = kPeriod - (1000 - 256);
    EXPECT_EQ(analyze(3, room - 1).size(), 3u);
    EXPECT_TRUE(analyze(3, room).empty());
    EXPECT_TRUE(analyze(4, 512).empty());
    EXPECT_TRUE(analyze(3, 512, [](float) { return false; }).empty());
}

TEST_F(MeasurementAnalysis, ClockDriftIsTheStretchBetweenTwoArrivals) {
    // The arrivals are at samples 100, 3101 and 6103. From the first to the third, two periods on,
    // that is 6003 samples instead of 6000; three periods would need a fourth arrival.
    const ArrayXf recording = record({{100, 1}, {101, 1}, {103, 1}});
    EXPECT_DOUBLE_EQ(estimateClockDrift(recording, excitation, 2), 6003.0 / 6000);
    EXPECT_TRUE(std::isnan(estimateClockDrift(recording, excitation, 3)));
    EXPECT_TRUE(std::isnan(estimateClockDrift(recording, excitation, 0)));
}

TEST(ResponseLevel, OfAnImpulseIsItsHeight) {
    // An impulse has a flat spectrum at its height, so neither length nor rate may matter, even at
    // 16000 Hz, where the band reaches past half the rate.
    for (auto [length, rate] : {std::pair{300, 48000}, {300, 16000}, {1, 48000}}) {
        float level = 0;
        const ArrayXf normalised =
            normalizeResponseLevel(impulses(length, {{0, 0.3f}}), 16, 20000, rate, &level);
        EXPECT_NEAR(level, 0.3, 1e-6);
        EXPECT_TRUE(near(normalised, impulses(length, {{0, 1}}), 1e-5));
    }
    float level = 0;
    EXPECT_TRUE(
        near(normalizeResponseLevel(ArrayXf::Zero(64), 16, 20000, kRate, &level), ArrayXf::Zero(64), 0));
    EXPECT_EQ(level, 1);
}

TEST(ResponseLevel, IsTheMeanOverTheOctavesNearThePeak) {
    // A first difference rises by 6 dB an octave, so its top 15 dB average 7.5 dB below the peak.
    const ArrayXf difference = impulses(16384, {{0, 1}, {1, -1}});
    float level = 0;
    normalizeResponseLevel(difference, 20, 2000, kRate, &level);
    // The peak is at the upper band edge, 2 * sin(pi * 2000 / 48000) = 0.261 or -11.7 dB, so about
    // -19.2 dB is expected.
    EXPECT_NEAR(zelvo::test::toDb(level), zelvo::test::toDb(2 * std::sin(kPi * 2000 / kRate)) - 7.5, 0.05);
}

constexpr int kBinCount = 4097;
constexpr double kBinHz = kRate / 2 / (kBinCount - 1);

template <typename Function>
ArrayXf responseDb(Function levelDbAt) {
    // Bin 0 is treated as 1 Hz, because level functions take logarithms of the frequency or divide
    // by it.
    return tabulate(kBinCount, [&](int bin) { return levelDbAt(std::max(bin * kBinHz, 1.0)); });
}

ArrayXf flatDb(float levelDb) {
    return ArrayXf::Constant(kBinCount, levelDb);
}

/// Butterworth slopes around a passband at +1 dB.
ArrayXf bandPassDb(double lowHz, int lowOrder, double highHz) {
    return responseDb([=](double hz) {
        return 1 - 10 * std::log10((1 + std::pow(lowHz / hz, 2 * lowOrder)) * (1 + std::pow(hz / highHz, 8)));
    });
}

/// How far outside its corner such a slope reaches a level.
double ratioAt(double levelDb, int order) {
    // Solves 1 - 10 log10(1 + r^(2 order)) = levelDb for r, leaving out the slope at the other
    // end. For -12 dB and order 2 this is 18.95^(1/4) = 2.09, so a corner at 200 Hz gives an edge
    // at 95.9 Hz.
    return std::pow(std::pow(10, (1 - levelDb) / 10) - 1, 0.5 / order);
}

TEST(Passband, LiesBetweenTheTwelveDecibelPoints) {
    const ArrayXf levelsDb = bandPassDb(200, 2, 6000);
    const Passband strict = detectPassbandStrict(levelsDb, 15, kRate);
    EXPECT_NEAR(strict.lowHz, 200 / ratioAt(-12, 2), kBinHz);
    EXPECT_NEAR(strict.highHz, 6000 * ratioAt(-12, 4), kBinHz);

    const Passband smoothed = detectPassbandOfFirst({levelsDb, flatDb(0)}, kRate);
    EXPECT_NEAR(smoothed.lowHz, strict.lowHz, kBinHz);
    EXPECT_NEAR(smoothed.highHz, strict.highHz, 0.01 * strict.highHz);
}

TEST(Passband, StrictDetectionTightensASteepLowEdgeAndOpensAHighOne) {
    // With order 8 the low edge is expected at the -6 dB point, 183 Hz, instead of the -12 dB
    // point, 166 Hz. The upper slope crosses -12 dB near 13000 Hz, yet the band is opened to 19900
    // Hz.
    const Passband band = detectPassbandStrict(bandPassDb(200, 8, 9000), 15, kRate);
    EXPECT_NEAR(band.lowHz, 200 / ratioAt(-6, 8), kBinHz);
    EXPECT_EQ(band.highHz, 19900);
}

TEST(Passband, ABrickWallIsAnEdge) {
    const ArrayXf levelsDb = responseDb([](double hz) { return hz > 500 && hz < 5000 ? 1 : -60; });
    const Passband band = detectPassbandStrict(levelsDb, 15, kRate);
    EXPECT_NEAR(band.lowHz, 500, kBinHz);
    EXPECT_NEAR(band.highHz, 5000, kBinHz);
}

TEST(Passband, RumbleBelowADeepValleyIsIgnored) {
    const auto withRumble = [](double valleyDb) {
        return bandPassDb(400, 4, 6000)
            .max(responseDb([=](double hz) { return hz < 30    ? 0.5
                                                    : hz < 400 ? valleyDb
                                                               : -99; }))
            .eval();
    };
    for (auto* detect : {detectPassband, detectPassbandStrict}) {
        EXPECT_NEAR(detect(withRumble(-40), 15, kRate).lowHz, 400 / ratioAt(-12, 4), kBinHz);
        // A valley of -13 dB is below -12 dB too, but not deep enough to cut off the rumble, so
        // the low edge is the first bin at or above 15 Hz: 3 * 5.86 = 17.6 Hz.
        EXPECT_FLOAT_EQ(detect(withRumble(-13), 15, kRate).lowHz, 3 * kBinHz);
    }
}

TEST(Passband, OnlyStrictDetectionRefuses) {
    EXPECT_EQ(detectPassbandStrict(ArrayXf::Zero(9), 15, kRate), kRefusedPassband);
    EXPECT_EQ(detectPassbandStrict(flatDb(0), 15, 96000), kRefusedPassband);
    EXPECT_EQ(detectPassbandStrict(flatDb(0), -1, kRate), kRefusedPassband);
    EXPECT_EQ(detectPassbandStrict(flatDb(0), 24001, kRate), kRefusedPassband);
    EXPECT_EQ(detectPassbandStrict(flatDb(0), 19890, kRate), kFullPassband);
    EXPECT_EQ(detectPassband(flatDb(0), 90000, kRate), kFullPassband);
    for (int binCount : {0, 1, 2})
        EXPECT_EQ(detectPassband(ArrayXf::Zero(binCount), 15, kRate), kFullPassband);
}

ArrayXf geometricHz(int count, double firstHz, double lastHz) {
    return tabulate(count, [=](int i) { return firstHz * std::pow(lastHz / firstHz, i / (count - 1.0)); });
}

TEST(TargetCurve, TheTiltStartsWhereTheRollOffMeetsIt) {
    const auto tilt = [](double hz) { return -0.5 * std::log2(hz / std::sqrt(20 * 20000)); };
    // The 24 dB per octave roll-off through -6 dB at 100 Hz meets the tilt at about 123 Hz. With a
    // level of 3 dB they would meet near 95 Hz, below the band, so that case starts at 1.1 * 100 =
    // 110 Hz.
    const double meetingHz = std::exp2((24 * std::log2(100) + 6 + tilt(1)) / 24.5);
    const struct {
        float levelDb, highHz;
        double startHz;
        int count;
    } cases[] = {{-6, 20000, meetingHz, 5}, {-6, 8000, meetingHz, 4}, {3, 300, 110, 3}};
    for (const auto& test : cases) {
        const ArrayX2f curve =
            designTargetCurve(TargetMode::Tilt, flatDb(test.levelDb), 48000, -0.5f, {100, test.highHz});
        const ArrayXf expectedHz = geometricHz(test.count, test.startHz, 0.9 * test.highHz);
        ASSERT_EQ(curve.rows(), test.count + 2);
        EXPECT_TRUE(near(curve.row(0), floats({100, 0}), 0));
        EXPECT_TRUE(near(curve.col(0).segment(1, test.count), expectedHz, 0.01));
        EXPECT_TRUE(near(curve.col(1).segment(1, test.count), expectedHz.unaryExpr(tilt), 1e-3));
        EXPECT_TRUE(near(curve.row(test.count + 1), floats({test.highHz, 0}), 0));
    }
}

TEST(TargetCurve, ABandWithoutRoomKeepsOnlyItsEdges) {
    // In the first band the inner points would run from 1.1 * 100 = 110 down to 0.9 * 120 = 108
    // Hz.
    for (Passband band : {Passband{100, 120}, Passband{24000, 25000}})
        EXPECT_TRUE(near(designTargetCurve(TargetMode::FollowBass, flatDb(0), 48000, 0, band),
                         ArrayX2f{{band.lowHz, 0}, {band.highHz, 0}}, 0));
}

TEST(TargetCurve, BassBoostGrowsWithTheMeasuredExcess) {
    const auto design = [](TargetMode mode, float excessDb) {
        return designTargetCurve(mode, flatDb(excessDb), 48000, 0, {30, 20000});
    };
    const struct {
        TargetMode mode;
        float excessDb, bassDb, topDb;
    } cases[] = {{TargetMode::BassBoost, 4, 3.28f, 1.312f},
                 {TargetMode::BassBoost, 14, 5.5f, 2.2f},
                 {TargetMode::FollowBass, 4, 3.52f, 2.208f},
                 {TargetMode::FollowBass, 14, 8, 6.1333f}};
    for (const auto& [mode, excessDb, bassDb, topDb] : cases) {
        const ArrayX2f curve = design(mode, excessDb);
        // The three bass points at 33, 50.7 and 78 Hz share one level, 120 Hz gets `topDb`, and
        // the rest stay on the slope of 0.
        EXPECT_TRUE(near(curve.col(1), floats({0, bassDb, bassDb, bassDb, topDb, 0, 0, 0, 0, 0}), 1e-3));
        EXPECT_TRUE(near(curve.col(0).segment(1, 4), geometricHz(4, 33, 120), 1e-3));
    }
    EXPECT_EQ(design(TargetMode::BassBoost, 0.9f).rows(), 7);
    EXPECT_EQ(design(TargetMode::Tilt, 4).rows(), 7);
}

TEST(TargetCurve, TheLowEndReachesDownToWhereTheLoudspeakerPlays) {
    // The roll-off puts the first breakpoint at 200 Hz, yet the smoothed response is at -0.44 dB by bin 15.
    const auto design = [](double midBandDb) {
        const ArrayXf levelsDb = responseDb([=](double hz) {
            return hz < 80 ? -48 : hz < 200 ? 5.5 : midBandDb;
        });
        return designTargetCurve(TargetMode::Tilt, levelsDb, 48000, 0, {50, 20000});
    };
    const double secondHz = geometricHz(5, 200, 18000)[1];
    EXPECT_TRUE(near(design(0).col(0).segment(1, 2), doubles({15 * kBinHz, secondHz}), 0.01));
    // Against a louder mid band that is too weak to move the breakpoint, so one is added.
    EXPECT_TRUE(near(design(3).col(0).segment(1, 3), doubles({15 * kBinHz, 200, secondHz}), 0.01));
}

TEST(TargetCurve, ABatchSharesItsLowEdgeAndItsSlope) {
    const std::vector<ArrayXf> responsesDb{bandPassDb(400, 2, 9000), bandPassDb(200, 2, 9000)};
    // Clarities of 0 and 20 dB, for slopes of -0.5359 and 0.
    const std::vector<ArrayXf> echoes{impulses(900, {{100, 1}, {600, 1}}),
                                      impulses(900, {{100, 1}, {600, 0.1f}})};
    const struct {
        TargetMode mode;
        float highHz, slopeIn, slopeOut;
    } cases[] = {{TargetMode::Tilt, 20000, 1, -0.5359f / 2},
                 {TargetMode::Tilt, 2000, 1, -0.5f},
                 {TargetMode::Tilt, 20000, -0.3f, -0.3f},
                 {TargetMode::Flat, 20000, -0.3f, 0}};
    for (const auto& test : cases) {
        // `slope` goes in and out. A 1 is replaced by the mean of the slopes found from the
        // echoes, or by -0.5 when the high edge is at 2000 Hz; -0.3 is kept, and the flat mode
        // sets 0.
        float slope = test.slopeIn;
        const auto curves = designTargetCurves(test.mode, responsesDb, echoes, kRate, test.highHz, slope);
        EXPECT_NEAR(slope, test.slopeOut, 1e-4);
        ASSERT_EQ(curves.size(), 2u);
        for (const ArrayX2f& curve : curves) {
            // Both curves start at 95.9 Hz, the edge of the response that reaches lower, although
            // the other one's own edge is at 192 Hz.
            EXPECT_NEAR(curve(0, 0), 200 / ratioAt(-12, 2), kBinHz);
            // The last point before the edge is at 0.9 * highHz, and 632.456 Hz is sqrt(20 *
            // 20000), where the tilt is 0 dB.
            EXPECT_NEAR(curve(curve.rows() - 2, 1), slope * std::log2(0.9 * test.highHz / 632.456), 1e-3);
        }
    }
}

TEST(TargetCurve, ABatchRefusesUnusableInput) {
    const std::vector<ArrayXf> one{bandPassDb(200, 2, 9000)};
    float slope = 0;
    // Refused in turn: an unlisted mode, no responses, unequal counts, a rate of 96000 Hz, a high
    // edge below the low one at 95.9 Hz, and a spectrum of nine bins.
    EXPECT_TRUE(designTargetCurves(static_cast<TargetMode>(4), one, one, kRate, 20000, slope).empty());
    EXPECT_TRUE(designTargetCurves(TargetMode::Tilt, {}, {}, kRate, 20000, slope).empty());
    EXPECT_TRUE(designTargetCurves(TargetMode::Tilt, one, {}, kRate, 20000, slope).empty());
    EXPECT_TRUE(designTargetCurves(TargetMode::Tilt, one, one, 96000, 20000, slope).empty());
    EXPECT_TRUE(designTargetCurves(TargetMode::Tilt, one, one, kRate, 50, slope).empty());
    EXPECT_TRUE(designTargetCurves(TargetMode::Tilt, {ArrayXf::Zero(9)}, one, kRate, 20000, slope).empty());
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
