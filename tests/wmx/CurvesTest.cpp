/*
 * Checks the numerical building blocks for frequency curves: interpolation, frequency grids,
 * windows, fractional-octave smoothing and breakpoint curves. Expected values are written out,
 * computed from a closed formula, or produced by a slow direct calculation inside the test. Arrays
 * are compared through `near`, with a tolerance of zero where values must be carried over exactly.
 * The tests share no variables, and several also pin down the edge results: an empty array, -1 or
 * a thrown `std::bad_alloc`.
 */
#include "tests/wmx/ArrayChecks.h"
#include "wmx/BreakpointCurves.h"
#include "wmx/FrequencyGrids.h"
#include "wmx/Interpolators.h"
#include "wmx/ResponseTables.h"
#include "wmx/Smoothing.h"
#include "wmx/Windows.h"

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

// The queries -0.5 and 11 lie outside the table, so extrapolation is covered too. Reversing
// positions and values together describes the same curve, hence the same expected values. Mind the
// argument order: `evaluatePchip` takes the positions first, `cubicInterpolate` the values.
TEST(Interpolators, MatchScipyOnAnUnevenGridInEitherDirection) {
    const ArrayXf xs = floats({0, 1, 1.5, 4, 4.25, 7, 10});
    const ArrayXf ragged = floats({0, 1, -4, -3, 2, 2, 5});
    const ArrayXf rising = floats({0, 1, 3, 4, 4.5, 9, 9.1});
    const ArrayXf queries = floats({-0.5, 0.3, 1.2, 2, 3.9, 4.1, 5, 8, 10, 11});
    const ArrayXf pchipRagged =
        floats({-2.375, 0.657, -0.76, -3.981024, -3.10262, -1.201739, 2, 2.439614, 5, 6.483092});
    const ArrayXf pchipRising =
        floats({0.357143, 0.108, 1.784762, 3.323259, 3.923648, 4.160899, 6.046157, 9.055374, 9.1, 9.088707});
    const ArrayXf cubicRagged =
        floats({1.5625, 0.6465, -0.8536, -6.248, -3.963136, -1.1128, 5.892562, 2.777778, 5, 5.777778});

    EXPECT_TRUE(near(evaluatePchip(xs, ragged, queries), pchipRagged, 2e-5));
    EXPECT_TRUE(near(evaluatePchip(xs, rising, queries), pchipRising, 2e-5));
    EXPECT_TRUE(near(evaluatePchip(xs.reverse(), rising.reverse(), queries), pchipRising, 2e-5));
    EXPECT_TRUE(near(cubicInterpolate(ragged, xs, queries), cubicRagged, 2e-5));
    EXPECT_TRUE(near(cubicInterpolate(ragged.reverse(), xs.reverse(), queries), cubicRagged, 2e-5));
}

TEST(Interpolators, HuntingFindsTheIntervalFromAnywhere) {
    const ArrayXf xs = tabulate(40, [](int i) { return i; });
    Cubic_interp<ArrayXf> interpolator(xs, xs);
    for (int from = 0; from < 40; ++from) {
        for (int half = -3; half < 84; ++half) {
            interpolator.locateInterval(static_cast<float>(from));
            // Interval k starts at xs[k], and 38 is the last one. A query of 5.0 (half = 10)
            // belongs to interval 5; 41.5 (half = 83) is clamped from 41 to 38, and -1.5 (half =
            // -3) from -1 to 0.
            ASSERT_EQ(interpolator.huntInterval(0.5f * half), std::clamp(half / 2, 0, 38))
                << from << " to " << half;
        }
    }
}

TEST(Interpolators, TinyTablesAndFarExtrapolation) {
    const ArrayXf far = floats({-300, 2, 700});
    // Two points give a straight line, here 1 + (x - 1) / 3 = (x + 2) / 3, which must also hold
    // far outside the table: 234 at x = 700.
    EXPECT_TRUE(near(evaluatePchip(floats({1, 4}), floats({1, 2}), far), (far + 2.0f) * (1.0f / 3), 1e-4));
    EXPECT_TRUE(near(cubicInterpolate(floats({85.3, 85.3, 85.3}), floats({1, 2, 3}), far),
                     floats({85.3, 85.3, 85.3}), 0));
    EXPECT_EQ(evaluatePchip(floats({1, 2}), floats({1, 2}), {}).size(), 0);
    EXPECT_THROW(evaluatePchip(floats({1}), floats({1}), far), std::bad_alloc);
}

TEST(FrequencyGrids, LogSpacingEndsExactly) {
    EXPECT_TRUE(near(logSpacedFrequencies(3, 100.0f, 10000.0f), floats({100, 1000, 10000}), 1e-3));
    EXPECT_EQ(logSpacedFrequencies(31, 20.0f, 19900.0f)[30], 19900);
    EXPECT_TRUE(near(logSpacedFrequencies(3, 100.0, 400.0), doubles({100, 200, 400}), 1e-12));
    EXPECT_TRUE(near(logSpacedFrequencies(1, 100.0, 400.0), doubles({400}), 0));
    EXPECT_EQ(logSpacedFrequencies(0, 100.0, 400.0).size(), 0);
    EXPECT_THROW(logSpacedFrequencies(-1, 100.0f, 400.0f), std::bad_alloc);
}

TEST(FrequencyGrids, LogGridIndexFindsTheNearestPointOrRefuses) {
    // The 31 points cover three decades with ten steps to each, so 100 Hz lies at 10 * log10(100 /
    // 20) = 6.99 and rounds to 7.
    EXPECT_EQ(logGridIndex(100, 20000, 20, 31), 7);
    EXPECT_EQ(logGridIndex(20, 20000, 20, 31), 0);
    EXPECT_EQ(logGridIndex(20000, 20000, 20, 31), 30);
    EXPECT_EQ(logGridIndex(19.9f, 20000, 20, 31), -1);
    EXPECT_EQ(logGridIndex(20001, 20000, 20, 31), -1);
    EXPECT_EQ(logGridIndex(100, 20000, 0.4f, 31), -1);
    EXPECT_EQ(logGridIndex(100, 200000, 20, 31), -1);
}

TEST(ResponseTables, ALinearGridFollowsTheTableAndIsFlatBelowTenHertz) {
    const auto levelDb = [](double frequencyHz) { return 17 - 3 * std::log2(frequencyHz / 20); };
    ArrayX2f table(31, 2);
    table.col(0) = tabulate(31, [](int i) { return 20 * std::pow(10, i / 10.0); });
    table.col(1) = tabulate(31, [&](int i) { return levelDb(table(i, 0)); });

    const ArrayXf gridDb = resampleResponseToLinearGrid(table, 4801, 48000, true); // 5 Hz apart.
    EXPECT_TRUE(
        near(gridDb.segment(4, 3997), tabulate(3997, [&](int i) { return levelDb(20 + 5 * i); }), 0.05));
    // Bins 0 and 2 are 0 and 10 Hz, below the table's first point at 20 Hz, so their level is an
    // extrapolation and gets a tolerance of 3 dB.
    EXPECT_EQ(gridDb[0], gridDb[2]);
    EXPECT_NEAR(gridDb[0], levelDb(10), 3);
    // With 13 bins the spacing is 2000 Hz, so bin 1 falls on a table point. Passing false asks for
    // amplitudes in place of decibels.
    EXPECT_NEAR(resampleResponseToLinearGrid(table, 13, 48000, false)[1], zelvo::test::fromDb(levelDb(2000)),
                1e-3);
}

TEST(ResponseTables, ALogGridSamplesTheLinearBins) {
    double octaves = 0;
    // The five bins are 6000 Hz apart and hold their own frequency in kilohertz, so linear
    // interpolation at 1000 Hz must give 1.
    const ArrayX2f table = resampleLogFrequency(floats({0, 6, 12, 18, 24}), kRate, 1000, 8000, 4, &octaves);
    EXPECT_TRUE(near(table, ArrayX2f{{1000, 1}, {2000, 2}, {4000, 4}, {8000, 8}}, 1e-3));
    EXPECT_DOUBLE_EQ(octaves, 3);
}

TEST(Windows, HaveTheirKnownShapes) {
    EXPECT_TRUE(near(hannWindow(1), floats({1}), 1e-7));
    // The ends are not zero: the values are sin²(pi (i + 1) / (n + 1)), so for n = 3 the first is
    // sin²(pi / 4) = 0.5.
    EXPECT_TRUE(near(hannWindow(3), floats({0.5, 1, 0.5}), 1e-7));
    EXPECT_TRUE(near(hannWindow(4), floats({0.3454915, 0.9045085, 0.9045085, 0.3454915}), 2e-7));
    EXPECT_TRUE(near(triangularWeights(5), floats({2, 1 / 3.0, 2 / 3.0, 1, 2 / 3.0}), 2e-7));
    // The last three of the eight kept samples are scaled by the last three values of
    // `hannWindow(4)`.
    EXPECT_TRUE(near(cutAndFadeOut(ArrayXf::Ones(20), 8),
                     floats({1, 1, 1, 1, 1, 0.9045085, 0.9045085, 0.3454915}), 2e-7));
    EXPECT_THROW(hannWindow(-1), std::bad_alloc);
}

TEST(Smoothing, IsTheTriangularMeanWithTheLastValueHeld) {
    const ArrayXf spectrum = noiseArray(600) + 2.0f;
    for (float fraction : {1.0f / 3, 1.0f, 4.0f}) {
        const ArrayXd expected = tabulate<ArrayXd>(600, [&](int bin) {
            // For a fraction of 1, bin 10 gives 7.07 and so a width of 7: weights 1, 2, 3, 4, 3,
            // 2, 1 over bins 7 to 13. An even width is lowered by one to keep the triangle
            // centred, and a width of 0 becomes 1.
            int width = static_cast<int>(fraction * 0.7071f * static_cast<float>(bin));
            width = std::max(width % 2 == 0 ? width - 1 : width, 1);
            double sum = 0, weights = 0;
            for (int i = 0; i < width; ++i) {
                const double weight = std::min(i + 1, width - i);
                // Clamping repeats the end values on both sides. The lower side matters at a
                // fraction of 4, where the width of about 2.8 times the bin reaches below bin 0.
                sum += weight * spectrum[std::clamp(bin - width / 2 + i, 0, 599)];
                weights += weight;
            }
            return sum / weights;
        });
        EXPECT_TRUE(near(smoothFractionalOctave(spectrum, fraction), expected, 1e-5)) << fraction;
        EXPECT_TRUE(near(smoothFractionalOctave(spectrum.cast<double>().eval(), fraction), expected, 3e-7))
            << fraction;
    }
}

TEST(Smoothing, TheFastFormFollowsTheDirectOne) {
    const ArrayXf levelsDb = tabulate(2049, [](int bin) { return 6 * std::sin(2 * std::log(bin + 10.0)); });
    // Beyond its last sampled bin the fast form extrapolates, and promises less.
    const int lastSampled = fractionalOctaveSampleBins(2049, 0.5f, 0.07071f).maxCoeff();
    EXPECT_TRUE(near(smoothFractionalOctaveFast(levelsDb, 0.5f).head(lastSampled),
                     smoothFractionalOctave(levelsDb, 0.5f).head(lastSampled), 0.05));
}

TEST(Smoothing, ShortSpectraPassAndBadFractionsThrow) {
    for (const ArrayXf& spectrum : {ArrayXf(), floats({3}), floats({3, -1})}) {
        for (float fraction : {0.5f, 2.0f}) {
            EXPECT_TRUE(near(smoothFractionalOctave(spectrum, fraction), spectrum, 0));
            EXPECT_TRUE(near(smoothFractionalOctaveFast(spectrum, fraction), spectrum, 0));
        }
    }
    EXPECT_THROW(smoothFractionalOctave(noiseArray(100), -1), std::bad_alloc);
    EXPECT_THROW(smoothFractionalOctaveFast(noiseArray(100), 0), std::bad_alloc);
}

TEST(Smoothing, SampleBinsThinOutAndAlwaysAdvance) {
    const auto binsOf = [](int count, float fraction, float step) {
        // `eval()` copies the bins into an array of their own; the bare cast expression would
        // refer to a temporary that is gone once the lambda returns.
        return fractionalOctaveSampleBins(count, fraction, step).cast<float>().eval();
    };
    // These bins follow floor(1.5 * previous) + 1: 4 gives 7, 7 gives 11, 11 gives 17, and the
    // next, 26, is past the end.
    EXPECT_TRUE(near(binsOf(20, 1, 0.5f), floats({0, 1, 2, 4, 7, 11, 17}), 0));
    EXPECT_TRUE(near(binsOf(4, 1e-6f, 1e-6f), floats({0, 1, 2, 3}), 0));
    EXPECT_EQ(binsOf(20, 0, 0.5f).size(), 0);
}

TEST(BreakpointCurves, TheDefaultCurveTiltsBetweenTheEdges) {
    const auto expectCurve = [](float lowHz, float highHz, std::initializer_list<double> frequenciesHz) {
        const ArrayX2f curve = bandBreakpoints(ArrayX2f{{lowHz, highHz}});
        const ArrayXf expectedHz = floats(frequenciesHz);
        // 2.491446 is 0.5 * log2(sqrt(1000)), which makes the tilt cross 0 dB at the geometric
        // mean of 20 and 20000 Hz, about 632 Hz.
        ArrayXf expectedDb = tabulate(expectedHz.size(),
                                      [&](int i) { return 2.491446 - 0.5 * std::log2(expectedHz[i] / 20); });
        expectedDb[0] = expectedDb[expectedDb.size() - 1] = 0;
        EXPECT_TRUE(near(curve.col(0), expectedHz, 0.01));
        EXPECT_TRUE(near(curve.col(1), expectedDb, 1e-4));
    };
    // About 25.7 Hz, which is 1.1 times the point where a 24 dB per octave slope through -3 dB at
    // 20 Hz meets the tilt. The 7.65241 is those 3 dB plus the tilt's 4.65241 dB at 1 Hz.
    const double startHz = 1.1 * std::exp2((7.65241 + 24 * std::log2(20)) / 24.5);
    expectCurve(20, 20000, {20, startHz, std::sqrt(startHz * 16000), 16000, 20000});
    expectCurve(1000, 1100, {1000, std::sqrt(1000 * 1100), 1100});
    EXPECT_EQ(bandBreakpoints(ArrayX2f::Ones(2, 2)).rows(), 0);
}

TEST(BreakpointCurves, SamplingIsStraightOverLogFrequencyAndFlatOutside) {
    const ArrayX2f curve{{1500, 6}, {3000, -2}, {6500, 4}};
    // The bins are 16000 / 2 / 8 = 1000 Hz apart. At 2000 Hz the way from 1500 to 3000 Hz is
    // log2(2000 / 1500) = 0.415 done, giving 6 - 8 * 0.415 = 2.68.
    EXPECT_TRUE(near(curveOnLinearGrid(curve, 8, 16000),
                     floats({6, 6, 2.6797, -2, 0.23243, 1.964038, 3.378864, 4}), 1e-4));
    EXPECT_EQ(curveOnLinearGrid(curve, -1, 16000).size(), 0);
}

TEST(BreakpointCurves, BlendingReplacesTheBandAndJoinsTheSpectrum) {
    const ArrayXf spectrum = noiseArray(480); // 50 Hz apart.
    ArrayX2f curve{{525, 0}, {1000, 5}, {8000, 5}, {12025, 0}};
    const ArrayXf blended = blendCurveIntoSpectrum(spectrum, curve, kRate);
    // The call writes the joining levels back into the curve: 525 Hz is bin 10.5 and takes the
    // level of bin 10, 12025 Hz is bin 240.5 and takes that of bin 240.
    EXPECT_TRUE(near(curve.col(1), floats({spectrum[10], 5, 5, spectrum[240]}), 0));
    EXPECT_TRUE(near(blended.head(10), spectrum.head(10), 0));
    EXPECT_TRUE(near(blended.segment(30, 90), ArrayXf::Constant(90, 5), 1e-4));
    EXPECT_NE(blended[239], spectrum[239]);
    EXPECT_TRUE(near(blended.tail(240), spectrum.tail(240), 0));

    // An edge above 24000 Hz, half the rate, joins at the last bin.
    curve(3, 0) = 30000;
    EXPECT_EQ(blendCurveIntoSpectrum(spectrum, curve, kRate)[479], spectrum[479]);
    EXPECT_EQ(curve(3, 1), spectrum[479]);
}

TEST(BreakpointCurves, SpectraAreCarriedBetweenRatesAndSizes) {
    const ArrayXf ramp = floats({1, 2, 3, 4, 5});
    // Five bins at 48000 Hz are 6000 Hz apart, and that spacing stays. A rate of 96000 Hz needs
    // nine bins, with the last value repeated; 44100 Hz has room for the four up to 18000 Hz.
    EXPECT_TRUE(near(extendSpectrumToRate(ramp, 48000, 96000), floats({1, 2, 3, 4, 5, 5, 5, 5, 5}), 0));
    EXPECT_TRUE(near(extendSpectrumToRate(ramp, 48000, 44100), floats({1, 2, 3, 4}), 0));
    EXPECT_TRUE(near(resampleSpectrum(ramp, 48000, 4), floats({1, 7 / 3.0, 11 / 3.0, 5}), 1e-6));
    EXPECT_TRUE(near(resampleSpectrum(floats({2}), 48000, 2), floats({2, 2}), 0));
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
