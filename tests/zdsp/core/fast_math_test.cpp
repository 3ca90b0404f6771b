/*
 * Checks approximate logarithms, exponentials and reciprocals in three ways: the largest error
 * over a grid, fixed values at chosen points, and equality of array and scalar forms. worst()
 * scans the grid for the error bounds. The array tests take the scalar results as the truth, so
 * they rely on the scalar checks. A last table tests level conversions with input and output in
 * the same buffer.
 */
#include "zdsp/core/fast_math.h"

#include "tests/support/Signals.h"
#include "zdsp/core/levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace zelvo::test;

namespace {

/// The largest of `error(x)` over a fine grid on [low, high).
template <class Error>
double worst(double low, double high, Error error) {
    constexpr int steps = 20011;
    double largest = 0;
    for (int i = 0; i < steps; ++i)
        largest =
            std::max<double>(largest, std::abs(error(static_cast<float>(low + (high - low) * i / steps))));
    return largest;
}

TEST(FastMath, StaysWithinItsErrorBounds) {
    const auto log_error = [](auto log) {
        // The grid is even in the exponent, so every octave from 2^-20 to 2^20 is sampled equally
        // densely.
        return worst(-20, 20, [&](float e) { return log(std::exp2(e)) - double{e}; });
    };
    const auto exp_error = [](auto exp) {
        return worst(-20, 20, [&](float x) { return exp(x) / std::exp2(double{x}) - 1; });
    };
    const auto reciprocal_error = [](auto reciprocal) {
        return worst(0.1, 10, [&](float x) { return reciprocal(x) * double{x} - 1; });
    };
    EXPECT_LT(log_error(zdsp_fast_log2), 0.087);
    EXPECT_LT(log_error(zdsp_fast_log2_fine), 0.0098);
    EXPECT_LT(exp_error(zdsp_fast_exp2), 0.062);
    EXPECT_LT(exp_error(zdsp_fast_exp2_fine), 0.0068);
    EXPECT_LT(reciprocal_error(zdsp_fast_reciprocal), 0.0034);
    EXPECT_LT(reciprocal_error(zdsp_fast_reciprocal_fine), 1.2e-5);
    // The two fine forms undo each other: each alone may be off by several thousandths, yet the
    // errors cancel in the round trip.
    EXPECT_LT(worst(1, 2, [](float x) { return zdsp_fast_exp2_fine(zdsp_fast_log2_fine(x)) - x; }), 1e-6);
}

TEST(FastMath, KeepsTheErrorThatTuningsInclude) {
    EXPECT_EQ(zdsp_fast_log2(8), 3.0f);
    // The coarse forms are straight lines between powers of two: log2(3) is about 1.585 but 1 +
    // 0.5 is expected, and 2^0.5 is about 1.414 but again 1 + 0.5. A more accurate replacement
    // would fail here too.
    EXPECT_EQ(zdsp_fast_log2(3), 1.5f);
    EXPECT_NEAR(zdsp_fast_log2_fine(3), 19.0 / 12, 1e-6);
    EXPECT_EQ(zdsp_fast_exp2(0.5f), 1.5f);
    EXPECT_NEAR(zdsp_fast_exp2_fine(0.5f), 3 - std::sqrt(2.5), 1e-6);
}

TEST(FastMath, ExponentialsSaturateOutsideTheFloatRange) {
    constexpr float infinity = std::numeric_limits<float>::infinity();
    Signal values{-infinity, -500, 500, infinity};
    const Signal expected{0, 0, infinity, infinity};
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(zdsp_fast_exp2_fine(values[i]), expected[i]);
    zdsp_fast_exp2_fine_inplace(values.data(), 4);
    EXPECT_EQ(values, expected);
}

TEST(FastMath, ArrayFormsEqualScalarForms) {
    for (const int length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 256}) {
        Signal input = noise(length, 10);
        // Makes the inputs positive, as the logarithms need.
        std::ranges::transform(input, input.begin(), zdsp_exp2);
        // Captures input by reference, so it follows the new noise assigned further down.
        const auto each = [&](float (*function)(float)) {
            Signal output(length);
            std::ranges::transform(input, output.begin(), function);
            return output;
        };
        Signal output(length);
        zdsp_fast_log2_vec(input.data(), output.data(), length);
        EXPECT_EQ(output, each(zdsp_fast_log2));
        zdsp_fast_log2_fine_vec(input.data(), output.data(), length);
        EXPECT_EQ(output, each(zdsp_fast_log2_fine));
        output = input;
        zdsp_fast_reciprocal_fine_inplace(output.data(), length);
        EXPECT_EQ(output, each(zdsp_fast_reciprocal_fine));
        input = noise(length, 30);
        zdsp_fast_exp2_fine_vec(input.data(), output.data(), length);
        EXPECT_EQ(output, each(zdsp_fast_exp2_fine));
        zdsp_fast_exp2_vec(input.data(), output.data(), length);
        EXPECT_EQ(output, each(zdsp_fast_exp2));
    }
}

TEST(FastMath, ArrayExponentialLimitsLikeTheScalarForm) {
    // NaN does not equal itself, so the comparison also demands that both forms turn it into the
    // same number. 127.5 lies in the last octave that a finite float can reach.
    const Signal input{-200.0f, 200.0f, std::numeric_limits<float>::quiet_NaN(), -0.75f, 127.5f};
    Signal output(input.size());
    zdsp_fast_exp2_vec(input.data(), output.data(), static_cast<std::int32_t>(input.size()));
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(output[i], zdsp_fast_exp2(input[i])) << input[i];
}

TEST(Levels, ConvertKnownValues) {
    // Zero has no logarithm; the expected -240 and -120 dB are both what 1e-12 gives, 20 * -12 for
    // a gain and 10 * -12 for a power.
    const struct {
        void (*convert)(const float*, float*, std::int32_t);
        Signal input, expected;
    } cases[] = {
        {zdsp_gain_to_db_vec, {0, 0.1f}, {-240, -20}},
        {zdsp_power_to_db_vec, {0, 0.1f}, {-120, -10}},
        {zdsp_db_to_gain_vec, {0, -20}, {1, 0.1f}},
        {zdsp_db_to_power_vec, {0, -20}, {1, 0.01f}},
        {zdsp_log2_vec, {8, 0.5f}, {3, -1}},
        {zdsp_exp2_vec, {3, -1}, {8, 0.5f}},
        {zdsp_reciprocal_vec, {4, -2}, {0.25f, -0.5f}},
        {zdsp_rsqrt_vec, {4, 0.25f}, {0.5f, 2}},
    };
    for (const auto& c : cases) {
        Signal values = c.input;
        c.convert(values.data(), values.data(), 2);
        EXPECT_FLOAT_EQ(values[0], c.expected[0]);
        EXPECT_FLOAT_EQ(values[1], c.expected[1]);
    }
}

} // namespace
