/*
 * Checks special functions, level conversions, IIR filter design and the biquad section against
 * exact identities and independent references. Designed polynomials are compared with known
 * coefficients and with the analog response at the matching frequency. The design tests give
 * frequencies as fractions of half the sampling rate, while the biquad tests give hertz. A biquad
 * section holds state from one call to the next, so the order of calls within those tests matters.
 */
#include "tests/support/Reference.h"
#include "tests/wmx/ArrayChecks.h"
#include "wmx/BiquadSection.h"
#include "wmx/IirDesign.h"
#include "wmx/Levels.h"
#include "wmx/SpecialFunctions.h"

#include <algorithm>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

using zelvo::test::ReferenceBiquad;

TEST(SpecialFunctions, LogGammaIsTheLogarithmOfTheFactorial) {
    double logFactorial = 0;
    // `logFactorial` is advanced after the body, so at n it holds log((n - 1)!), which is log
    // gamma(n). At n = 1 and 2 it is 0 and so is the tolerance: the result must be exactly 0.
    for (int n = 1; n <= 170; logFactorial += std::log(n++)) {
        EXPECT_NEAR(logGamma(static_cast<double>(n)), logFactorial, 1e-13 * logFactorial) << n;
        EXPECT_NEAR(logGamma(static_cast<float>(n)), logFactorial, 3e-7 * logFactorial) << n;
    }
    EXPECT_NEAR(logGamma(0.5), std::log(kPi) / 2, 1e-15);
}

TEST(SpecialFunctions, LogGammaAtAndBeyondTheEndsOfItsDomain) {
    EXPECT_EQ(logGamma(0.0), kInfinity);
    EXPECT_NEAR(logGamma(1e-20), 20 * std::log(10.0), 1e-13);
    EXPECT_EQ(logGamma(kNan), 0);
    EXPECT_TRUE(std::isnan(logGamma(kInfinity)));
    EXPECT_TRUE(std::isnan(logGamma(-1.5f)));
}

TEST(SpecialFunctions, BinomialsFollowPascalsTriangleAndSaturate) {
    std::vector<int32_t> row(34);
    row[0] = 1;
    for (int n = 0; n <= 33; ++n) {
        // Goes from right to left so that row[k - 1] still belongs to the previous row. Row 33 is
        // the last that fits in 32 bits: its largest value is 1166803110, and the next row reaches
        // 2333606220.
        for (int k = n; k > 0; --k)
            row[k] += row[k - 1];
        for (int k = 0; k <= 33; ++k)
            ASSERT_EQ(binomialCoefficient(n, k), row[k]) << n << " over " << k;
    }
    EXPECT_EQ(binomialCoefficient(-1, 0), 0);
    EXPECT_EQ(binomialCoefficient(3, -1), 0);
    EXPECT_EQ(binomialCoefficient(40, 20), INT32_MAX);
}

TEST(Levels, ConversionsAndMeasures) {
    EXPECT_DOUBLE_EQ(amplitudeToDb(10), 20);
    EXPECT_NEAR(dbToAmplitude(-6.0206), 0.5, 1e-6);
    EXPECT_FLOAT_EQ(rmsLevel(floats({1, -7, 7, 1, 5})), 5);
    EXPECT_TRUE(std::isnan(rmsLevel({})));
    // Two octaves above the pivot at sqrt(20 * 20000) Hz, at -0.5 dB per octave, make -1 dB.
    EXPECT_NEAR(tiltDb(4 * std::sqrt(20.0f * 20000), -0.5f), -1, 1e-6);
}

TEST(IirDesign, MatchesScipy) {
    // Low-pass and high-pass with the same cutoff share one denominator, and so do band-pass and
    // band-stop with the same edges; the numerators tell them apart.
    const ArrayXd cornerPoles = doubles({1, -1.161917483672, 0.6959427557897, -0.1377613012599});
    const ArrayXd bandPoles = doubles({1, -1.942468776548, 2.119202397144, -1.216651635516, 0.4128015980962});
    ArrayXd b, a;
    ASSERT_TRUE(designButterworth(b, a, 3, 0.3, BandType::LowPass));
    EXPECT_TRUE(near(b, 0.04953299635725 * doubles({1, 3, 3, 1}), 1e-11));
    EXPECT_TRUE(near(a, cornerPoles, 1e-11));
    ASSERT_TRUE(designIirFilter(b, a, 3, 0.3, 0, BandType::HighPass, PrototypeFamily::Butterworth));
    EXPECT_TRUE(near(b, 0.3744526925902 * doubles({1, -3, 3, -1}), 1e-11));
    EXPECT_TRUE(near(a, cornerPoles, 1e-11));
    ASSERT_TRUE(designButterworthBand(b, a, 2, {0.2, 0.4}, BandType::BandPass));
    EXPECT_TRUE(near(b, 0.06745527388907 * doubles({1, 0, -2, 0, 1}), 1e-11));
    EXPECT_TRUE(near(a, bandPoles, 1e-11));
    ASSERT_TRUE(designButterworthBand(b, a, 2, {0.2, 0.4}, BandType::BandStop));
    EXPECT_TRUE(
        near(b, doubles({0.638945525159, -1.579560206032, 2.254112944922, -1.579560206032, 0.638945525159}),
             1e-11));
    EXPECT_TRUE(near(a, bandPoles, 1e-11));
}

/// The analog Butterworth response at the frequency that the design maps `frequency` to.
Complex butterworthResponse(int order, BandType type, double first, double second, double frequency) {
    const auto warp = [](double value) { return std::tan(kPi * value / 2); };
    const bool isBand = type == BandType::BandPass || type == BandType::BandStop;
    Complex s(0, warp(frequency));
    // Maps the frequency to a low-pass whose edge is at |s| = 1. For a band, s + w1 w2 / s is zero
    // at the centre and ±i (w2 - w1) at the edges; inverting s afterwards swaps what passes and
    // what is stopped.
    s = isBand ? (s + warp(first) * warp(second) / s) / (warp(second) - warp(first)) : s / warp(first);
    if (type == BandType::HighPass || type == BandType::BandStop)
        s = 1.0 / s;
    Complex response = 1;
    // Multiplies in the poles, which lie at minus these unit vectors in the left half-plane: order
    // 1 gives 1 / (s + 1), and order 0 leaves the response at 1.
    for (int k = 0; k < order; ++k)
        response /= s + std::polar(1.0, kPi * (2 * k + 1 - order) / (2 * order));
    return response;
}

TEST(IirDesign, EveryOrderAndTypeHasTheAnalogResponse) {
    // Horner's scheme in powers of z, though the coefficients belong to powers of 1 / z. The
    // surplus power of z cancels in b / a because both have the same length, which is asserted
    // below.
    const auto evaluate = [](const ArrayXd& polynomial, double frequency) {
        Complex value = 0;
        for (double coefficient : polynomial)
            value = value * std::polar(1.0, kPi * frequency) + coefficient;
        return value;
    };
    for (BandType type : {BandType::LowPass, BandType::HighPass, BandType::BandPass, BandType::BandStop}) {
        const bool isBand = type >= BandType::BandPass;
        for (int order = 0; order <= 8; ++order) {
            ArrayXd b, a;
            ASSERT_TRUE(designButterworthBand(b, a, order, {0.3, isBand ? 0.65 : -1}, type));
            ASSERT_EQ(a.size(), (isBand ? 2 : 1) * order + 1);
            ASSERT_EQ(b.size(), a.size());
            for (double frequency : {0.05, 0.3, 0.45, 0.65, 0.9}) {
                const Complex expected = butterworthResponse(order, type, 0.3, 0.65, frequency);
                EXPECT_LT(std::abs(evaluate(b, frequency) / evaluate(a, frequency) - expected), 1e-10)
                    << "type " << static_cast<int>(type) << ", order " << order;
            }
        }
    }
}

TEST(IirDesign, ARefusalLeavesTheOutputsAlone) {
    ArrayXd b = doubles({7}), a = doubles({8});
    for (double frequency : {0.0, 1.0, -0.2, kNan})
        EXPECT_FALSE(designButterworth(b, a, 2, frequency, BandType::LowPass)) << frequency;
    EXPECT_FALSE(designButterworth(b, a, 2, 0.3, BandType::BandPass));
    EXPECT_FALSE(designButterworth(b, a, 2, 0.3, static_cast<BandType>(4)));
    EXPECT_FALSE(designButterworthBand(b, a, 2, {0.2, 0.3}, BandType::HighPass));
    EXPECT_FALSE(designButterworthBand(b, a, 2, {0.3, 0.3}, BandType::BandStop));
    EXPECT_FALSE(designButterworthBand(b, a, 2, {0.3, 1.0}, BandType::BandPass));
    EXPECT_FALSE(designIirFilter(b, a, 2, 0.3, 0, BandType::LowPass, static_cast<PrototypeFamily>(2)));
    EXPECT_THROW(designButterworth(b, a, -1, 0.3, BandType::LowPass), std::bad_alloc);
    EXPECT_TRUE(near(b, doubles({7}), 0));
    EXPECT_TRUE(near(a, doubles({8}), 0));
}

TEST(IirDesign, TheStepsAlsoHandleZerosAndLeadingZeros) {
    Eigen::ArrayXcd numerator, denominator;
    zpkToTransferFunction(complexes({2, 3}), complexes({-1}), 2, numerator, denominator);
    EXPECT_TRUE(near(numerator, complexes({2, -10, 12}), 0));

    // 2 (2/s - 2) (2/s - 3) / (2/s + 1) = (12 s² - 20 s + 8) / (s² + 2 s)
    lowpassToHighpass(numerator, denominator, 2);
    EXPECT_TRUE(near(numerator, complexes({12, -20, 8}), 1e-14));
    EXPECT_TRUE(near(denominator, complexes({1, 2, 0}), 1e-14));

    numerator = complexes({0, 4});
    denominator = complexes({0, 0, 2, {0, 6}});
    // The two leading zeros of the denominator are dropped and both polynomials divided by the 2
    // behind them; the leading zero of the numerator stays.
    normalizeTransferFunction(numerator, denominator);
    EXPECT_TRUE(near(numerator, complexes({0, 2}), 0));
    EXPECT_TRUE(near(denominator, complexes({1, {0, 3}}), 0));
}

TEST(IirDesign, MultiplePassesReachHalfPowerAtTheRequestedCutoff) {
    int passes = 3;
    double cutoff = 1;
    multiPassCutoffCorrection(passes, cutoff);
    // At frequency 1 a second-order Butterworth filter passes a power of 1 / (1 + cutoff^-4), and
    // three passes cube it. Raising the cutoff to about 1.4005 brings the product to one half, and
    // the count is then folded into a single pass.
    EXPECT_NEAR(std::pow(1 + std::pow(cutoff, -4), -3), 0.5, 1e-14);
    EXPECT_EQ(passes, 1);

    passes = 2;
    Complex complexCutoff(1, 2);
    multiPassCutoffCorrection(passes, complexCutoff);
    // The factor (sqrt(2) - 1)^(-1/4) = 1.2465 is real, so it scales both parts of the cutoff
    // alike.
    EXPECT_LT(std::abs(complexCutoff - 1.2465 * Complex(1, 2)), 1e-4);
}

class BiquadSection : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(biquadCreateUnity(&biquad)); }
    void TearDown() override { biquadDestroy(biquad); }

    // Reads the coefficients in use, so a reference built after a design filters with the same
    // values and the comparison shows the arithmetic alone.
    ReferenceBiquad inDouble() const { return {biquad->b0, biquad->b1, biquad->b2, biquad->a1, biquad->a2}; }

    BiquadState* biquad = nullptr;
};

TEST_F(BiquadSection, DesignsAreTheCookbooks) {
    const auto listed = [](const ReferenceBiquad& section) {
        return doubles({section.b0, section.b1, section.b2, section.a1, section.a2});
    };
    designBiquadLowpass(biquad, 48000, 1000, 0.9f);
    EXPECT_TRUE(near(listed(inDouble()), listed(ReferenceBiquad::lowPass(1000, 0.9, kRate)), 1e-6));
    designBiquadHighpass(biquad, 48000, 1000, 0.9f);
    EXPECT_TRUE(near(listed(inDouble()), listed(ReferenceBiquad::highPass(1000, 0.9, kRate)), 1e-6));
}

TEST_F(BiquadSection, FiltersAcrossBlocksInBothDirections) {
    designBiquadLowpass(biquad, 48000, 1000, 0.7f);
    const zelvo::test::Signal input = zelvo::test::noise(500);
    const std::vector<double> expected = zelvo::test::filter(input, {inDouble()});

    zelvo::test::Signal forwards = input;
    biquadProcess(biquad, forwards.data(), 123);
    designBiquadLowpass(biquad, 48000, 1000, 0.7f); // Leaves the state alone.
    biquadProcess(biquad, forwards.data() + 123, 377);
    EXPECT_LT(zelvo::test::maxError(forwards, expected), 1e-5);

    // Running backwards over the reversed input meets the samples in their original order, so
    // reversing the output must give the forward result. The reset is needed because the section
    // still holds the state of the forward run.
    zelvo::test::Signal backwards(input.rbegin(), input.rend());
    biquadReset(biquad);
    biquadProcessReverse(biquad, backwards.data(), 500);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_LT(zelvo::test::maxError(backwards, expected), 1e-5);
}

TEST_F(BiquadSection, TheOffsetChangesSignWithEveryCall) {
    float samples[] = {0, 0};
    biquadProcess(biquad, &samples[0], 1);
    biquadProcess(biquad, nullptr, -1);
    biquadProcess(biquad, nullptr, 0);
    // A unity section passes the zeros on, so each output is the offset itself. The reset must not
    // restore its sign, or the second sample would be positive.
    biquadReset(biquad);
    biquadProcessReverse(biquad, &samples[1], 1);
    EXPECT_EQ(samples[0], 1e-20f);
    EXPECT_EQ(samples[1], -1e-20f);
}

} // namespace
} // namespace ZelvoWmxEigen::wmxEigen
