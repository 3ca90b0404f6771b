/// Making and comparing Eigen arrays in tests.
#pragma once

#include "tests/support/Signals.h"

#include <Eigen/Core>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

using Eigen::ArrayX2f;
using Eigen::ArrayXd;
using Eigen::ArrayXf;
using Complex = std::complex<double>;

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kRate = 48000;

/// An array with `function(i)` at index i.
template <typename Array = ArrayXf, typename Function>
Array tabulate(Eigen::Index count, Function function) {
    Array values(count);
    // The counter is an int, which is what the functions passed in receive. The cast to the
    // array's scalar type lets them return double or int for a float array.
    for (int i = 0; i < count; ++i)
        values[i] = static_cast<typename Array::Scalar>(function(i));
    return values;
}

// Reads the range through `std::data`, so it takes a vector or an initializer list, and leaves the
// copying and conversion to `tabulate`.
template <typename Array = ArrayXf, typename Range>
Array toArray(const Range& range) {
    return tabulate<Array>(std::ssize(range), [&](int i) { return std::data(range)[i]; });
}

// Takes doubles so that literals such as 0.1 need no suffix; they are rounded to float in
// `tabulate`.
inline ArrayXf floats(std::initializer_list<double> values) {
    return toArray(values);
}

inline ArrayXd doubles(std::initializer_list<double> values) {
    return toArray<ArrayXd>(values);
}

inline Eigen::ArrayXcd complexes(std::initializer_list<Complex> values) {
    return toArray<Eigen::ArrayXcd>(values);
}

inline ArrayXf noiseArray(size_t length, unsigned seed = 1) {
    return toArray(zelvo::test::noise(length, 1, seed));
}

inline zelvo::test::Samples samplesOf(const ArrayXf& array) {
    return {array.data(), static_cast<size_t>(array.size())};
}

inline testing::AssertionResult allNear(const std::vector<Complex>& actual,
                                        const std::vector<Complex>& expected, double tolerance) {
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " elements, not " << expected.size();
    // The negated comparison makes NaN fail, since a NaN difference is not <= tolerance. Two equal
    // infinities fail as well, because their difference is NaN.
    for (size_t i = 0; i < actual.size(); ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "element " << i << " is " << actual[i] << ", not " << expected[i] << ": off by "
                   << std::abs(actual[i] - expected[i]);
    return testing::AssertionSuccess();
}

// Flattens column by column and widens each element to a complex double, so float, double and
// complex arrays can be compared with one another. A row such as `curve.row(0)` becomes the same
// list as a column with its values.
template <typename Array>
std::vector<Complex> elementsOf(const Array& array) {
    std::vector<Complex> elements;
    for (Eigen::Index column = 0; column < array.cols(); ++column)
        for (Eigen::Index row = 0; row < array.rows(); ++row)
            elements.emplace_back(array(row, column));
    return elements;
}

/// Whether two arrays or tables have the same size and differ nowhere by more than `tolerance`.
template <typename Actual, typename Expected>
testing::AssertionResult near(const Actual& actual, const Expected& expected, double tolerance) {
    return allNear(elementsOf(actual), elementsOf(expected), tolerance);
}

} // namespace ZelvoWmxEigen::wmxEigen
