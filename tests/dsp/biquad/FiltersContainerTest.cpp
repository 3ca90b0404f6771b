/*
 * Checks the biquad filters from their design formulas to the audio they produce. Equaliser builds
 * a container with its cascades, sets them through parameters as a host would, and runs signals
 * through it. Designs are compared with analog prototypes evaluated at warped frequencies, and
 * audio with a reference recursion fed with the coefficients in use. New settings become active
 * through commitCoefficients() or process(), so tests do one of these before they read
 * activeSections().
 */
#include "dsp/biquad/FiltersContainer.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

namespace {

using namespace zelvo::test;
using Complex = std::complex<double>;
using std::numbers::pi;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 256;

struct Equaliser : FiltersContainer::Owner {
    // A rate of 0 skips prepare(), which leaves the filters without a sample rate until the test
    // supplies one.
    explicit Equaliser(int numCascades = 1, int numChannels = 1, float rate = kRate) {
        for (int i = 0; i < numCascades; ++i)
            filters.addCascade();
        host.emplace(filters);
        if (rate > 0.0f)
            filters.prepare(rate, kBlock, numChannels);
    }
    virtual ~Equaliser() = default;
    void updateLatency() override { ++reports; }

    BiquadsCascade& set(int type, double fcHz, int order = 2, double q = 1.0, double gainDb = 0.0,
                        int index = 0, const char* more = "") {
        // %g prints six significant digits, so values that need more would be rounded on the way
        // in.
        loadSettings(filters.getCascade(index),
                     juce::String::formatted("enabled='1' type='%d' fcHz='%g' order='%d' Q='%g' gaindB='%g' ",
                                             type, fcHz, order, q, gainDb) +
                         more);
        return filters.getCascade(index);
    }

    // Works on one channel and hands over the whole signal in a single call, even when it is
    // longer than the prepared block.
    Signal run(Signal signal) {
        float* channel = signal.data();
        filters.process(&channel, 1, static_cast<int>(signal.size()));
        return signal;
    }

    std::vector<ReferenceBiquad> activeSections() const {
        std::vector<ReferenceBiquad> sections;
        for (int i = 0; i < filters.getNumCascades(); ++i) {
            for (int k = 0; k < filters.getCascade(i).getNumActiveSections(); ++k) {
                const auto& c = filters.getCascade(i).getSection(k).getActiveCoefficients();
                // The sections store their feedback terms with the sign already turned, to be
                // added, while the reference subtracts a1 and a2; hence the two negations.
                sections.push_back({c.b0, c.b1, c.b2, -c.c1, -c.c2});
            }
        }
        return sections;
    }

    // Declared before host, which is built over it, so host is destroyed first.
    FiltersContainer filters{this};
    std::optional<GroupHost> host;
    int reports = 0;
};

/// The analog frequency, relative to the corner, that the bilinear transform maps to `hz`.
Complex warped(double hz, double cornerHz) {
    // The transform maps f to tan(pi * f / rate). Dividing by the corner's value puts the corner
    // at s = i, where the prototypes have their unit frequency.
    return {0.0, std::tan(pi * hz / kRate) / std::tan(pi * cornerHz / kRate)};
}

TEST(BiquadDesigns, CookbookTypesFollowTheirAnalogPrototypes) {
    constexpr double kCornerHz = 1500.0, kQ = 0.8, kGainDb = 7.0;
    // a is the square root of the linear gain, so a * a is the full 7 dB.
    const double a = fromDb(kGainDb / 2.0), root = std::sqrt(a), angle = 2.0 * pi * kCornerHz / kRate;
    // For type 2 the reciprocal of Q is a bandwidth in octaves, here 1 / 0.8 = 1.25; the factor
    // angle / sin(angle) makes up for the warping of the frequency axis.
    const double width = 2.0 * std::sinh(std::numbers::ln2 / 2.0 / kQ * angle / std::sin(angle));
    // For the shelves Q serves as the slope, and damping is the factor of s in both of their
    // polynomials.
    const double damping = root * std::sqrt((a + 1.0 / a) * (1.0 / kQ - 1.0) + 2.0);
    for (const double hz : {100.0, 1000.0, 1500.0, 4000.0, 20000.0}) {
        const Complex s = warped(hz, kCornerHz), poles = s * s + s / kQ + 1.0;
        const Complex shelf = (s * s + damping * s + a) / (a * s * s + damping * s + 1.0);
        const std::pair<int, Complex> expected[] = {
            {0, a * a / poles},
            {1, a * a * s * s / poles},
            {2, (s * s + s * a * width + 1.0) / (s * s + s * width / a + 1.0)},
            {3, a * shelf},
            {4, a / shelf},
            {9, s / kQ / poles},
            {10, std::conj(poles) / poles},
            {11, std::conj(poles) / poles}};
        // On the imaginary axis the conjugate of poles is the same polynomial with the sign of s
        // turned, so types 10 and 11 have a gain of 1 and change only the phase.
        for (const auto& [type, response] : expected) {
            Equaliser eq;
            EXPECT_LT(std::abs(eq.set(type, kCornerHz, 2, kQ, kGainDb).getComplexResponse(hz) - response),
                      1e-4)
                << "type " << type << " at " << hz;
            // Phases are compared as points on the unit circle, so a difference of a whole turn
            // does not count as an error.
            EXPECT_NEAR(std::abs(std::polar(1.0, double{eq.filters.getPhaseResponse(hz)}) -
                                 response / std::abs(response)),
                        0.0, 1e-3);
        }
    }
}

TEST(BiquadDesigns, ButterworthMagnitudesMatchTheClosedForm) {
    Equaliser eq;
    for (const int type : {6, 7})
        for (const int order : {2, 4, 6, 8})
            for (const double cornerHz : {400.0, 9000.0})
                for (double hz = 50.0; hz < 23000.0; hz *= 1.3) {
                    const double ratio = warped(hz, cornerHz).imag();
                    // The squared gain is 1 / (1 + ratio^(2 * order)), with the exponent negated
                    // for the high-pass, type 7. At the corner the ratio is 1, which gives -3.01
                    // dB for each order.
                    const double expectedDb =
                        -10.0 * std::log10(1.0 + std::pow(ratio, (type == 6 ? 2 : -2) * order));
                    // Far down in the stop band a tiny absolute error becomes large in decibels,
                    // so those points are left out.
                    if (expectedDb < -60.0)
                        continue;
                    EXPECT_NEAR(toDb(std::abs(eq.set(type, cornerHz, order).getComplexResponse(hz))),
                                expectedDb, 0.01);
                }
}

TEST(BiquadDesigns, BesselTypeHasTheReciprocalsOfTheBesselRoots) {
    // Reversing a polynomial inverts its roots.
    const std::vector<double> polynomials[] = {{3, 3, 1},
                                               {105, 105, 45, 10, 1},
                                               {10395, 10395, 4725, 1260, 210, 21, 1},
                                               {2027025, 2027025, 945945, 270270, 51975, 6930, 630, 36, 1}};
    Equaliser eq;
    for (const auto& polynomial : polynomials) {
        const int order = static_cast<int>(polynomial.size()) - 1;
        for (const double hz : {300.0, 1400.0, 2000.0, 5000.0}) {
            // Dividing by this root makes the leading coefficient 1: for order 2 the first term is
            // 3 * (s / sqrt(3))^2 = s^2.
            const Complex s = warped(hz, 2000.0) / std::pow(polynomial[0], 1.0 / order);
            Complex denominator = 0.0;
            // The tables start with the constant term, but this loop takes the first entry as the
            // highest power. {3, 3, 1} is therefore evaluated as 3s^2 + 3s + 1, the reversed form
            // of s^2 + 3s + 3.
            for (const double coefficient : polynomial)
                denominator = denominator * s + coefficient;
            EXPECT_LT(std::abs(eq.set(8, 2000.0, order).getComplexResponse(hz) * denominator - 1.0), 1e-4)
                << order;
        }
    }
}

TEST(BiquadDesigns, ParameterCornersGiveFiniteSectionsThatCannotBlowUp) {
    // At 11025 Hz a corner of 20000 Hz lies far above half the rate, so the design has to cope
    // with a corner that it cannot reach.
    for (const float rate : {11025.0f, 48000.0f}) {
        Equaliser eq(1, 1, rate);
        for (int type = 0; type <= 12; ++type)
            for (const double cornerHz : {10.0, 20000.0})
                for (const double q : {0.01, 20.0})
                    for (const double gainDb : {-36.0, 36.0}) {
                        eq.set(type, cornerHz, 8, q, gainDb);
                        eq.filters.commitCoefficients();
                        // With |a2| <= 1 and |a1| <= 1 + a2 both poles lie in or on the unit
                        // circle; 1e-7 allows for rounding to float. The sum of the b terms is
                        // finite only if none of them is infinite or NaN.
                        for (const ReferenceBiquad& s : eq.activeSections())
                            EXPECT_TRUE(std::isfinite(s.b0 + s.b1 + s.b2) && std::abs(s.a2) <= 1.0 &&
                                        std::abs(s.a1) <= 1.0 + s.a2 + 1e-7)
                                << type << ' ' << cornerHz << ' ' << q << ' ' << gainDb << ' ' << rate;
                    }
    }
}

TEST(BiquadsCascade, RepeatsAGeneralSectionAndRoundsOddOrdersDown) {
    Equaliser eq;
    BiquadsCascade& cascade = eq.set(2, 1000.0, 2, 1.0, 6.0);
    for (const int order : {5, 1, 8, 3}) {
        setParam(cascade, "order", order);
        // Orders 5, 1, 8 and 3 give 2, 0, 4 and 1 sections, each adding 6 dB at the centre
        // frequency, so order 1 leaves the sine unchanged.
        const int numSections = order / 2;
        // The first 2048 samples are skipped, as they hold the crossfade and the filter's
        // settling.
        EXPECT_NEAR(toDb(amplitudeAt(tail(eq.run(sine(4096, 1000.0, kRate)), 2048), 1000.0, kRate)),
                    6.0 * numSections, 0.01);
    }
    const int reports = eq.reports;
    setParam(cascade, "enabled", 0);
    EXPECT_EQ(eq.reports, reports + 1);
    // Must match bit for bit from the first sample, so a disabled cascade drops out without a
    // fade.
    EXPECT_EQ(eq.run(noise(100)), noise(100));
    EXPECT_EQ(cascade.getComplexResponse(1000.0), 1.0);
}

TEST(BiquadsCascade, TakesRawSectionsAndKeepsThemThroughADesign) {
    Equaliser eq;
    BiquadsCascade& cascade = eq.set(2, 1000.0);
    // After the index come a1 and a2, then b0, b1 and b2, whereas the reference below lists the b
    // terms first.
    cascade.setSectionCoefficients(0, -0.5f, 0.25f, 1.0f, 0.5f, 0.125f);
    // Only b1 is set, so this section doubles the signal and delays it by one sample. It takes
    // part although order 2 uses a single section.
    cascade.setSectionCoefficients(2, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f);
    // A section of zeros would silence the output, so the match below shows that this index has no
    // effect.
    cascade.setSectionCoefficients(4, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    setParam(cascade, "fcHz", 300.0);

    Signal signal = noise(200);
    float* channel = signal.data();
    cascade.process(&channel, 1, 200);
    EXPECT_LT(maxError(signal, filter(noise(200), {{1.0, 0.5, 0.125, -0.5, 0.25}, {0.0, 2.0}})), 2e-6);
}

TEST(BiquadsCascade, ADesignBeforeTheRateIsKnownLeavesNothingBehind) {
    Equaliser eq(1, 1, 0.0f);
    // A high-pass of order 8, replaced before prepare() by type 5, which leaves the signal as it
    // is here. Any section remaining from the first design would take away the lows and show in
    // the comparison.
    eq.set(7, 400.0, 8);
    eq.set(5, 400.0, 8);
    eq.filters.prepare(kRate, kBlock, 1);
    EXPECT_LT(maxError(eq.run(noise(kBlock)), noise(kBlock)), 1e-5);
}

TEST(FiltersContainer, AudioMatchesADoubleRecursion) {
    // A lower corner puts the poles closer to the unit circle, where rounding in single precision
    // is amplified more, hence the wider tolerance for 40 Hz.
    for (const auto& [cornerHz, tolerance] : {std::pair{400.0, 2e-5}, {40.0, 1e-3}}) {
        Equaliser eq;
        eq.set(7, cornerHz, 8);
        eq.filters.commitCoefficients();
        const Signal input = noise(20000, 0.5);
        EXPECT_LT(maxError(eq.run(input), filter(input, eq.activeSections())), tolerance);
    }
}

TEST(FiltersContainer, RunsManySectionsOnEveryPreparedChannelWithoutAllocating) {
    // Seven cascades of order 8 make 28 sections. Three channels are prepared but four are passed,
    // and the fourth has to come back untouched.
    Equaliser eq(7, 3);
    for (int i = 0; i < 7; ++i)
        eq.set(2, 1500.0 * (i + 1), 8, 2.0, i % 2 == 0 ? 1.0 : -1.0, i);
    const Channels input{noise(700, 0.5, 1), noise(700, 0.5, 2), noise(700, 0.5, 3), noise(700, 0.5, 4)};
    Channels output = input;
    // Collected before the counter starts, so that only allocations made by process() are counted.
    // The calls take 301 and 399 samples, both longer than the prepared 256, and together cover
    // the 700.
    const auto first = pointers(output), second = pointers(output, 301);
    const AllocationCounter allocations;
    eq.filters.process(first.data(), 4, 301);
    eq.filters.process(second.data(), 4, 399);
    EXPECT_EQ(allocations.count(), 0);
    for (size_t c = 0; c < 3; ++c)
        EXPECT_LT(maxError(output[c], filter(input[c], eq.activeSections())), 2e-5);
    EXPECT_EQ(output[3], input[3]);
}

TEST(FiltersContainer, CrossfadesAChangeOverAtMostThePreparedLength) {
    for (const size_t length : {100, 3 * kBlock}) {
        Equaliser eq;
        eq.set(6, 2000.0, 4);
        eq.filters.commitCoefficients();
        const Signal input = noise(kBlock + length, 0.5);
        const std::vector<double> before = filter(input, eq.activeSections());
        eq.run({input.begin(), input.begin() + kBlock});

        eq.set(7, 5000.0, 4);
        setParam(eq.filters, "bypass", 1);
        // While bypassed, the container must neither use up the waiting change nor disturb the old
        // filter's state; the fade expected below continues from exactly that state.
        EXPECT_EQ(eq.run(input), input);
        setParam(eq.filters, "bypass", 0);

        const Signal rest(input.begin() + kBlock, input.end());
        const Signal output = eq.run(rest);
        // The new sections begin with empty state at the change, while before holds the old ones
        // running on over the full input.
        std::vector<double> expected = filter(rest, eq.activeSections());
        // The fade lasts for the call or for the prepared block, whichever is shorter: 100 of 100
        // samples, and 256 of 768. The new filter's share starts at 1 / fade and reaches 1 on the
        // last faded sample.
        const size_t fade = std::min<size_t>(length, kBlock);
        for (size_t i = 0; i < fade; ++i)
            expected[i] = std::lerp(before[kBlock + i], expected[i],
                                    static_cast<double>(i + 1) / static_cast<double>(fade));
        EXPECT_LT(maxError(output, expected), 1e-5);
    }
}

TEST(FiltersContainer, TheDriveReachesOnlyTheCascadesThatAskForIt) {
    Equaliser driven(2);
    const BiquadsCascade& inverted = driven.set(2, 1000.0, 2, 1.0, 8.0, 0, "driveEnable='1'");
    const BiquadsCascade& direct = driven.set(2, 1000.0, 2, 1.0, 8.0, 1, "driveEnable='1' driveInvert='0'");
    // At a drive of 0.25 the inverted cascade keeps 8 * (1 - 0.25) = 6 dB and the direct one 8 *
    // 0.25 = 2 dB. Inversion applies unless it is switched off.
    driven.filters.setDrive(0.25f);
    EXPECT_NEAR(toDb(std::abs(inverted.getComplexResponse(1000.0))), 6.0, 1e-3);
    EXPECT_NEAR(toDb(std::abs(direct.getComplexResponse(1000.0))), 2.0, 1e-3);

    Equaliser touched, untouched;
    for (Equaliser* eq : {&touched, &untouched}) {
        eq->set(2, 100.0, 2, 1.0, 8.0);
        eq->run(noise(kBlock));
    }
    // Neither of these cascades asks for the drive, so setting it must not start a new design or a
    // crossfade; the outputs have to agree bit for bit.
    touched.filters.setDrive(0.25f);
    EXPECT_EQ(touched.run(noise(kBlock)), untouched.run(noise(kBlock)));
}

} // namespace
