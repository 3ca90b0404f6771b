/*
 * Tests transforms, convolution, minimum-phase conversion, FIR design from level curves, and the
 * design of correction filters from measurements. Expected values come from direct sums, closed
 * forms or reference biquads. Designed taps are judged by gainDb, which evaluates their response
 * at one frequency without using the transforms under test. The correction tests measure a known
 * biquad response and then check that the filter's gain and the known gain add up to the target,
 * or that the gain stops at the limit curve.
 */
#include "tests/support/Reference.h"
#include "tests/wmx/ArrayChecks.h"
#include "wmx/AnyLengthFft.h"
#include "wmx/CorrectionFilter.h"
#include "wmx/FirDesign.h"
#include "wmx/SpectralOperations.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

using zelvo::test::ReferenceBiquad;
using zelvo::test::toDb;

// Passing the bin as the frequency and the length as the sample rate gives bin / length cycles per
// sample, the frequency of that DFT bin.
Complex dft(const ArrayXf& signal, int bin, int length) {
    return zelvo::test::responseAt(samplesOf(signal), bin, length);
}

double gainDb(const ArrayXf& taps, double frequencyHz, double sampleRate = kRate) {
    return toDb(std::abs(zelvo::test::responseAt(samplesOf(taps), frequencyHz, sampleRate)));
}

ArrayXf impulseResponseOf(const std::vector<ReferenceBiquad>& sections, size_t length) {
    return toArray(zelvo::test::filter(zelvo::test::impulse(length), sections));
}

// A curve with a single point; its level is expected to hold at every frequency, not just at 1000
// Hz.
ArrayX2f flatCurve(float levelDb) {
    return ArrayX2f{{1000, levelDb}};
}

TEST(SpectralOperations, EveryLengthHasTheDirectTransformAndItsAnalyticSignal) {
    // The lengths include 1, odd ones, powers of two and the prime 97, so no single factorisation
    // can satisfy the test.
    for (int length : {1, 2, 3, 4, 6, 15, 64, 97, 100}) {
        const ArrayXf signal = noiseArray(length);
        const auto bins =
            tabulate<Eigen::ArrayXcd>(length / 2 + 1, [&](int bin) { return dft(signal, bin, length); });
        EXPECT_TRUE(near(AnyLengthFft().halfSpectrum(signal, length), bins, 1e-5)) << length;

        const auto analytic = tabulate<Eigen::ArrayXcd>(length, [&](int i) {
            Complex sum = 0;
            // Bins 0 and length / 2 have no separate mirror image and count once; the others count
            // twice to replace their negative frequencies. For length 6 bins 0 and 3 count once,
            // for length 15 only bin 0.
            for (int bin = 0; bin < bins.size(); ++bin)
                sum += bins[bin] * std::polar(2 * bin % length == 0 ? 1.0 : 2.0, 2 * kPi * bin * i / length);
            return sum / static_cast<double>(length);
        });
        EXPECT_TRUE(near(analyticSignal(signal), analytic, 1e-5)) << length;
    }
}

TEST(SpectralOperations, ConvolutionIsTheDirectSumAndDeconvolutionUndoesIt) {
    for (auto [signalLength, tapCount] : {std::pair{1, 1}, {1, 2}, {2, 2}, {5, 4}, {5, 5}, {97, 13}}) {
        const ArrayXf signal = noiseArray(signalLength);
        // Powers of -0.5 put any zeros of the taps at radius 0.5, well inside the unit circle, so
        // dividing by their spectrum does not magnify rounding errors.
        const ArrayXf taps = tabulate(tapCount, [](int i) { return std::pow(-0.5, i); });
        // The padding gives the direct sum room for its tail: 5 samples and 4 taps make 8.
        const ArrayXf padded = copyZeroPadded(signal, signalLength + tapCount - 1);
        const ArrayXf direct = toArray(zelvo::test::convolve(samplesOf(padded), samplesOf(taps)));
        EXPECT_TRUE(near(convolve(signal, taps), direct, 1e-5)) << signalLength;
        // Deconvolution returns the size of a full convolution again, so 8 samples and 4 taps give
        // 11: the 5 of the signal, then 6 zeros.
        EXPECT_TRUE(
            near(deconvolve(direct, taps), copyZeroPadded(signal, direct.size() + tapCount - 1), 1e-5));
    }
}

TEST(SpectralOperations, MinimumPhaseFactorsAnAutocorrelation) {
    // The input is the autocorrelation of 1, -0.5, 0.2: the centre is 1 + 0.25 + 0.04 = 1.29, the
    // next lag -0.5 - 0.1 = -0.6, and the last 0.2.
    EXPECT_TRUE(near(minimumPhase(floats({0.2, -0.6, 1.29, -0.6, 0.2}), 0), floats({1, -0.5, 0.2}), 1e-5));
    // The second argument is added to the centre before factoring: 3 + 1 = 4, whose root is 2.
    EXPECT_TRUE(near(minimumPhase(floats({3}), 1), floats({2}), 1e-6));
}

TEST(SpectralOperations, MagnitudesAloneGiveBackAMinimumPhaseFilter) {
    const ArrayXf taps = floats({1, -0.5, 0.2});
    for (int length : {64, 62}) {
        // The taps' length follows from the bins as 2 · (bins - 1): 33 bins give 64 taps, and 32
        // bins give 62, which is no power of two.
        const ArrayXf magnitudes =
            tabulate(length / 2 + 1, [&](int bin) { return std::abs(dft(taps, bin, length)); });
        EXPECT_TRUE(near(minimumPhaseFromMagnitudes(magnitudes), copyZeroPadded(taps, length), 1e-5));
    }
}

TEST(SpectralOperations, PowerSpectraAreInDecibelsAndHaveAFloor) {
    const ArrayXf signal = noiseArray(5);
    // Five samples give the 9 bins of a 16-point transform. With a sample rate of 16, the bin
    // number serves as the frequency.
    EXPECT_TRUE(
        near(powerSpectrumDb(signal), tabulate(9, [&](int bin) { return gainDb(signal, bin, 16); }), 1e-4));
    EXPECT_TRUE(near(powerSpectrumDb(floats({0})), floats({-120, -120}), 1e-4));

    // Each impulse has a flat spectrum wherever it sits, with powers 1 and 49. Their mean is 25,
    // which is an amplitude of 5; averaging decibels would give another value. The two lengths
    // also differ, so both must be brought to one size.
    const std::vector<ArrayXf> impulses{floats({1, 0, 0, 0, 0}), floats({0, 0, 7})};
    EXPECT_TRUE(near(averagePowerSpectrumDb(impulses, 0.5f, 8), ArrayXd::Constant(33, toDb(5)), 1e-4));
    EXPECT_TRUE(
        near(averagePowerSpectrumDb({ArrayXf::Zero(8)}, 0.5f, 1), ArrayXd::Constant(5, -69.2369), 1e-4));
}

TEST(SpectralOperations, EmptyInputGivesEmptyOutput) {
    EXPECT_EQ(convolve({}, {}).size(), 0);
    EXPECT_EQ(analyticSignal({}).size(), 0);
    EXPECT_EQ(minimumPhase({}, 0).size(), 0);
    EXPECT_EQ(powerSpectrumDb({}).size(), 0);
    EXPECT_EQ(averagePowerSpectrumDb({}, 0.5f, 2).size(), 0);
}

TEST(FirDesign, MinimumPhaseFollowsTheCurveAndLinearPhaseDoublesIt) {
    const ArrayX2f curve{{100, 6}, {1000, 0}, {10000, -6}};
    for (int order : {1024, 1000}) {
        const ArrayXf minimum = designMinimumPhaseFir(curve, order, kRate);
        const ArrayXf linear = designLinearPhaseFir(curve, order, kRate);
        ASSERT_EQ(minimum.size(), order + 1);
        ASSERT_EQ(linear.size(), 2 * order + 1);
        // A tolerance of 0 demands an exact mirror image, not one that is merely close.
        EXPECT_TRUE(near(linear, linear.reverse(), 0));
        EXPECT_EQ(zelvo::test::peakIndex(samplesOf(minimum)), 0u);
        for (int step = 0; step <= 40; ++step) {
            const double frequencyHz = 200 * std::pow(10, step / 20.0);
            // The curve falls 6 dB per decade and holds its last level beyond 10 kHz: 200 Hz
            // expects 4.19 dB, while 20 kHz would extrapolate to -7.8 dB and expects -6.
            const double expectedDb = std::max(-6 * std::log10(frequencyHz / 1000), -6.0);
            EXPECT_NEAR(gainDb(minimum, frequencyHz), expectedDb, 0.15) << frequencyHz;
            EXPECT_NEAR(gainDb(linear, frequencyHz), 2 * expectedDb, 0.3) << frequencyHz;
        }
    }
}

TEST(FirDesign, AFlatCurveGivesAnImpulseAtEveryOrder) {
    for (int order : {1, 2, 3, 64}) {
        // At 20 dB the gain is 10, and linear phase doubles the decibels, so its middle tap is 10²
        // = 100.
        const ArrayXf middle = toArray(zelvo::test::impulse(2 * order + 1, order, 100));
        // The minimum-phase tap comes out slightly high, at 10 · √1.0001, about 10.0005.
        const ArrayXf first = toArray(zelvo::test::impulse(order + 1, 0, 10 * std::sqrt(1.0001f)));
        EXPECT_TRUE(near(designLinearPhaseFir(flatCurve(20), order, kRate), middle, 1e-4)) << order;
        EXPECT_TRUE(near(designMinimumPhaseFir(flatCurve(20), order, kRate), first, 1e-5)) << order;
    }
    EXPECT_EQ(designMinimumPhaseFir(flatCurve(0), 0, kRate).size(), 0);
    EXPECT_EQ(designMinimumPhaseFir({}, 64, kRate).size(), 0);
}

TEST(FirDesign, ASteepSlopeGivesFiniteTaps) {
    const ArrayXf taps = designMinimumPhaseFir(ArrayX2f{{20, 0}, {16000, 0}, {20000, -80}}, 1024, kRate);
    // One NaN or infinite tap would spoil the gain at this frequency too, and a NaN fails the
    // comparison.
    EXPECT_NEAR(gainDb(taps, 5000), 0, 0.01);
}

TEST(CorrectionFilter, SoftLimitJoinsTheIdentityToTheCeilingWithAnArc) {
    // The arc's centre lies √2 knees to the right of the corner, and one radius below the ceiling.
    const double radius = 4 * (2 + std::sqrt(2));
    const auto arc = [&](double x) {
        return std::sqrt(radius * radius - std::pow(x - 4 * std::sqrt(2), 2)) - radius;
    };
    EXPECT_TRUE(near(softLimit(floats({-10, -4, -3, 2, 5.6, 6, kInfinity}), floats({0}), 4),
                     doubles({-10, -4, arc(-3), arc(2), arc(5.6), 0, 0}), 1e-5));
    // Limits apply element by element here: the first 20 is cut to 3, and the second lies more
    // than a knee below 30, so it must pass unchanged.
    EXPECT_TRUE(near(softLimit(floats({20, 20}), floats({3, 30}), 4), floats({3, 20}), 0));
    // Two limits for three levels are neither one for all nor one for each, and the result is a
    // single 0.
    EXPECT_TRUE(near(softLimit(floats({1, 2, 3}), floats({1, 2}), 4), floats({0}), 0));
}

TEST(CorrectionFilter, FindIndicesListsTheTrueElements) {
    const Eigen::ArrayX<bool> mask = floats({0, 1, 1, 0, 1}) > 0;
    EXPECT_TRUE(near(findIndices(mask).cast<double>(), doubles({1, 2, 4}), 0));
    EXPECT_EQ(findIndices({}).size(), 0);
}

const ReferenceBiquad kPeak = ReferenceBiquad::peaking(1000, 1, 6, kRate);
constexpr double kProbesHz[] = {100, 500, 800, 1000, 1300, 3000, 10000, 19000};

double peakDb(double frequencyHz) {
    return toDb(std::abs(kPeak.responseAt(frequencyHz, kRate)));
}

TEST(CorrectionFilter, TakesTheMeanPowerToTheTarget) {
    // Gains of 0.2 and 1.4 have a mean power of 1. 6000 points are no power of two, and are fewer than the
    // target filter's taps.
    Eigen::ArrayXXf measurements(2000, 2);
    measurements.col(0) = 0.2f * impulseResponseOf({kPeak}, 2000);
    measurements.col(1) = 1.4f * impulseResponseOf({kPeak}, 2000);
    const ArrayXf taps =
        designCorrectionFilter(measurements, flatCurve(3), flatCurve(20), 1.0f / 12, 48000, 3);
    // Three times the 2000 measured samples makes the 6000 points, and the filter keeps half of
    // them.
    ASSERT_EQ(taps.size(), 3000);
    // The gains of filter and peak add up in decibels to the target level of 3.
    for (double frequencyHz : kProbesHz)
        EXPECT_NEAR(gainDb(taps, frequencyHz) + peakDb(frequencyHz), 3, 0.05) << frequencyHz;
}

TEST(CorrectionFilter, StopsAtTheLimitBeyondASteepRollOff) {
    std::vector<ReferenceBiquad> lowPass;
    // These quality factors turn four equal-corner biquads into one eighth-order Butterworth
    // low-pass; they run from 0.51 at k = 0 to 2.56 at k = 3.
    for (int k = 0; k < 4; ++k)
        lowPass.push_back(ReferenceBiquad::lowPass(3000, 0.5 / std::cos(kPi * (2 * k + 1) / 16), 8000));
    const ArrayXf measurement = impulseResponseOf(lowPass, 2048);
    // The wider smoothing undershoots to negative powers at the foot of the slope.
    for (float octaves : {1.0f / 12, 0.5f}) {
        const ArrayXf taps =
            designCorrectionFilter(measurement, flatCurve(0), flatCurve(10), octaves, 8000, 4);
        // Half of the 2048 · 4 points would be 4096 taps, so here the duration sets the length:
        // 0.375 · 8000 = 3000.
        ASSERT_EQ(taps.size(), 3000); // 0.375 s
        EXPECT_NEAR(gainDb(taps, 1000, 8000), 0, 0.05) << octaves;
        // Near half the rate the roll-off is far deeper than 10 dB, so the gain rests on the
        // limit.
        EXPECT_NEAR(gainDb(taps, 3900, 8000), 10, 0.05) << octaves;
    }
}

TEST(CorrectionFilter, UnusableInputGivesNoFilter) {
    const ArrayX2f flat = flatCurve(0);
    EXPECT_EQ(designCorrectionFilter(Eigen::ArrayXXf(64, 0), flat, flat, 0.5f, 48000, 2).size(), 0);
    EXPECT_EQ(designCorrectionFilter(noiseArray(64), flat, flat, 0.5f, 48000, 0).size(), 0);
    EXPECT_EQ(designCorrectionFilter(noiseArray(64), {}, flat, 0.5f, 48000, 2).size(), 0);
    // The measured and reference spectra must have the same number of bins; 64 against 65 gives no
    // filters at all.
    EXPECT_TRUE(designCorrectionFiltersPerRate(noiseArray(64), noiseArray(65), flat, kRate, {48000}).empty());
}

TEST(CorrectionFilter, FlattensAPeakAtEveryRate) {
    for (int binCount : {4097, 1001, 8193}) {
        // The bins run from 0 to half of kRate inclusive, so their spacing is kRate / (2 ·
        // binCount - 2).
        const ArrayXf measuredDb =
            tabulate(binCount, [&](int bin) { return peakDb(bin * kRate / (2 * binCount - 2)); });
        const ArrayXf referenceDb = ArrayXf::Zero(binCount);
        ArrayXf predictedDb;
        const auto filters = designCorrectionFiltersPerRate(measuredDb, referenceDb, flatCurve(12), kRate,
                                                            {48000, 44100, 96000, 48000}, &predictedDb);
        EXPECT_TRUE(near(predictedDb, referenceDb, 0.05));
        // 48000 is requested twice but has one entry, as the result is keyed by rate.
        ASSERT_EQ(filters.size(), 3u);
        for (const auto& [rate, taps] : filters) {
            // The taps cannot outnumber the points behind the bins, and stop at 8192: 1001 bins
            // give 2000 taps, and 8193 bins give 8192 instead of 16384.
            ASSERT_EQ(taps.size(), std::min(8192, 2 * binCount - 2));
            for (double frequencyHz : kProbesHz)
                EXPECT_NEAR(gainDb(taps, frequencyHz, rate), -peakDb(frequencyHz), 0.05)
                    << rate << ", " << binCount;
        }
    }
}

TEST(CorrectionFilter, EvenTheShortestFiltersObeyTheLimit) {
    for (int binCount : {2, 3, 257}) {
        // The measurement lies 30 dB under the reference, so full correction would be +30 dB and
        // the limit of 6 must win, even with 2 bins, which stand for only 2 points.
        const auto filters = designCorrectionFiltersPerRate(
            ArrayXf::Constant(binCount, -30), ArrayXf::Zero(binCount), flatCurve(6), kRate, {8000});
        EXPECT_NEAR(gainDb(filters.at(8000), 1000, 8000), 6, 1e-3) << binCount;
    }
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
