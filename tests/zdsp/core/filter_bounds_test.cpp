#include "zdsp/core/filter_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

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

    const float loudest[] = {-349525, 349525, 349525}; // 3 * 349525 < 2^20 < 3 * 349526
    const float louder[] = {-349526, 349526, 349526};
    EXPECT_TRUE(zdsp::is_bounded_fir(loudest));
    EXPECT_FALSE(zdsp::is_bounded_fir(louder));
    EXPECT_TRUE(zdsp::is_bounded_fir({}));
}

} // namespace
