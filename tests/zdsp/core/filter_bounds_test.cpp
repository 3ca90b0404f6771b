/*
 * Tests the limits that filter coefficients must meet: poles inside the unit circle, finite
 * values, and a bounded gain for a section, a FIR or a series. The expected answers are worked out
 * independently, from known poles for stability and from a refined frequency sweep for the peak
 * gain. An unstable or non-finite section has a peak gain of HUGE_VAL, which the series check
 * refuses, so the two can be chained.
 */
#include "zdsp/core/filter_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

namespace {

/// The denominator 1 + a1 z^-1 + a2 z^-2 = (1 - p z^-1)(1 - q z^-1) of two poles.
struct Poles {
    std::complex<double> p, q;
    double a1() const { return -(p + q).real(); }
    double a2() const { return (p * q).real(); }
    bool inside() const { return std::abs(p) < 1 && std::abs(q) < 1; }
};

Poles conjugates(double radius, double angle) {
    const auto pole = std::polar(radius, angle);
    return {pole, std::conj(pole)};
}

TEST(FilterBounds, AStableSectionHasBothPolesInsideTheCircle) {
    // Looking at a2 alone is not enough: poles -0.3 and -1.2 give a2 = 0.36 but a1 = 1.5, which
    // exceeds 1 + a2. A pole exactly on the circle, as in {-1, 0.2}, counts as unstable.
    const Poles cases[] = {
        conjugates(0.99, 0.3),
        conjugates(0.9999, 0.01),
        conjugates(1.0, 1.0),
        conjugates(1.001, 2.5),
        {0.5, -0.999},
        {1.5, 0},
        {-1, 0.2},
        {0.99, -0.99},
        {1.01, 0.1},
        {0, 0},
        {-0.3, -1.2},
    };
    for (const Poles& poles : cases)
        EXPECT_EQ(zdsp::has_stable_poles(poles.a1(), poles.a2()), poles.inside())
            << poles.p << " " << poles.q;
}

TEST(FilterBounds, RefusesWhatIsNotFiniteOrTooLoud) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(zdsp::is_bounded_section(0.5f, -0.25f, 0.0f, -1.8f, 0.81f));
    for (const float bad : {nan, inf, -inf, 1e30f})
        for (int position = 0; position < 5; ++position) {
            float values[] = {0.5f, -0.25f, 0.0f, -1.8f, 0.81f};
            values[position] = bad;
            EXPECT_FALSE(zdsp::is_bounded_section(values[0], values[1], values[2], values[3], values[4]))
                << bad << " at " << position;
        }

    // The mixed signs show that magnitudes are added: the plain sum of either set is only about a
    // third of the limit.
    const float loudest[] = {-349525, 349525, 349525}; // 3 * 349525 < 2^20 < 3 * 349526
    const float louder[] = {-349526, 349526, 349526};
    EXPECT_TRUE(zdsp::is_bounded_fir(loudest));
    EXPECT_FALSE(zdsp::is_bounded_fir(louder));
    EXPECT_TRUE(zdsp::is_bounded_fir({}));
}

using Section = std::array<double, 5>; // b0, b1, b2, a1, a2

// Evaluates the section at z^-1 = e^(-i angle) by nested multiplication; at angle 0 this is (b0 +
// b1 + b2) / (1 + a1 + a2).
double magnitudeAt(const Section& s, double angle) {
    const auto delay = std::polar(1.0, -angle);
    return std::abs((s[0] + delay * (s[1] + delay * s[2])) / (1.0 + delay * (s[3] + delay * s[4])));
}

/// The largest magnitude on a fine grid, refined around its best point twice.
double sweptPeak(const Section& s) {
    constexpr int points = 1 << 16;
    double step = std::numbers::pi / points;
    double best = 0;
    for (int k = 0; k <= points; ++k)
        if (magnitudeAt(s, k * step) > magnitudeAt(s, best))
            best = k * step;
    for (int zoom = 0; zoom < 2; ++zoom) {
        // Held fixed because best moves while one step to either side is searched. The two rounds
        // refine the spacing of pi / 65536 by a factor of a million, enough for narrow resonances.
        const double around = best;
        for (int k = -1000; k <= 1000; ++k)
            if (const double angle = std::clamp(around + k * step / 1000, 0.0, std::numbers::pi);
                magnitudeAt(s, angle) > magnitudeAt(s, best))
                best = angle;
        step /= 1000;
    }
    return magnitudeAt(s, best);
}

/// The cookbook resonance 1 + alpha, -2 cos w, 1 - alpha, normalised, under a numerator.
Section resonant(double angle, double q, double b0, double b1, double b2) {
    // For angles between 0 and pi and a positive q, alpha is positive, so a2 = (1 - alpha) / (1 +
    // alpha) stays below 1 and the section is stable.
    const double alpha = std::sin(angle) / (2 * q);
    const double a0 = 1 + alpha;
    return {b0 / a0, b1 / a0, b2 / a0, -2 * std::cos(angle) / a0, (1 - alpha) / a0};
}

TEST(FilterBounds, ThePeakGainOfASectionIsItsLargestMagnitudeAtAnyFrequency) {
    const double low = 2 * std::numbers::pi * 1000 / 48000;
    const double deep = 2 * std::numbers::pi * 20 / 48000;
    const double root = std::pow(10.0, 36 / 40.0);
    const double lowPassEdge = (1 - std::cos(low)) / 2;
    // Equals alpha for a q of 20, since 2 * 20 = 40. Multiplied by root squared in the numerator
    // alone, it gives a gain of 10^(36 / 20), about 63 or 36 dB, at 20 Hz.
    const double peakAlpha = std::sin(deep) / 40;
    std::vector<Section> cases = {
        {1, 0, 0, 0, 0},
        {-17.78, 0, 0, 0, 0},
        {0, 0, 0, 0, 0},
        resonant(low, 20, lowPassEdge, 2 * lowPassEdge, lowPassEdge),   // low-pass of q 20
        resonant(low, 0.01, lowPassEdge, 2 * lowPassEdge, lowPassEdge), // and of q 0.01
        resonant(low, 20, 1, -2, 1),                                    // high-pass shape, unscaled
        resonant(low, 5, 1, -2 * std::cos(low), 1),                     // a notch
        resonant(deep, 20, 1 + peakAlpha * root * root, -2 * std::cos(deep), 1 - peakAlpha * root * root),
        resonant(3.1, 30, 1, 2, 1), // near half the rate
        {1, -2, 1, 0, 0},           // zeros at DC
        {0.2, 0.4, 0.2, -1.99, 0.991},
        resonant(2 * std::numbers::pi * 5 / 192000, 30, 1, 0, -1), // a narrow band-pass
        resonant(std::numbers::pi * 0.998, 30, 1, 2, 1),
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(-2, 2), radius(0, 0.999), angle(0, std::numbers::pi);
    for (int k = 0; k < 200; ++k) {
        const auto pole = std::polar(radius(random), angle(random));
        cases.push_back({any(random), any(random), any(random), -2 * pole.real(), std::norm(pole)});
    }
    for (const Section& s : cases) {
        const double peak = zdsp::peak_section_gain(s[0], s[1], s[2], s[3], s[4]);
        const double swept = sweptPeak(s);
        // A sweep can miss the true peak only from below, so the lower bound allows just for
        // rounding and the upper one for the miss as well. The 1e-300 leaves room where the swept
        // peak is 0.
        EXPECT_GE(peak, swept * (1 - 1e-9))
            << s[0] << " " << s[1] << " " << s[2] << " " << s[3] << " " << s[4];
        EXPECT_LE(peak, swept * (1 + 1e-6) + 1e-300) << s[0] << " " << s[1] << " " << s[2] << " " << s[3];
    }

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Section& s : {Section{1, 0, 0, -2, 1}, Section{1, 0, 0, 0, 1.01}, Section{nan, 0, 0, 0, 0},
                             Section{1, 0, 0, nan, 0}, Section{1, HUGE_VAL, 0, 0, 0}})
        EXPECT_EQ(zdsp::peak_section_gain(s[0], s[1], s[2], s[3], s[4]), HUGE_VAL) << s[3] << " " << s[4];
}

TEST(FilterBounds, SectionsInSeriesMayTogetherGainAtMost2To42) {
    EXPECT_TRUE(zdsp::is_bounded_series(0x1p42));
    // 250 dB is a factor of about 3.2e12, below 2^42 at about 4.4e12. The limit itself is allowed
    // and the next double above it is not.
    EXPECT_TRUE(zdsp::is_bounded_series(std::pow(10.0, 250 / 20.0))); // ten filters of 25 dB
    EXPECT_FALSE(zdsp::is_bounded_series(std::nextafter(0x1p42, HUGE_VAL)));
    EXPECT_FALSE(zdsp::is_bounded_series(HUGE_VAL));
    EXPECT_FALSE(zdsp::is_bounded_series(std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
