/*
 * Computes the two factors of a filter tap: a sinc, and a Kaiser window as a ratio of two I0
 * series, which makes it 1 at the centre.
 */
#include "support/WindowedSinc.h"

#include <cmath>
#include <numbers>

namespace zelvo {
namespace {

/// The modified Bessel function I0, by its series.
double besselI0(double x) {
    constexpr int kTerms = 32;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < kTerms; ++k) {
        term *= x * x / (4.0 * k * k);
        sum += term;
    }
    return sum;
}

} // namespace

double idealLowPass(double cutoff, int time) {
    const double phase = std::numbers::pi * time;
    // At the centre the quotient would be 0 / 0, so its limit stands in.
    return time == 0 ? 2.0 * cutoff : std::sin(2.0 * cutoff * phase) / phase;
}

double kaiserWindow(double position, double beta) {
    return besselI0(beta * std::sqrt(1.0 - position * position)) / besselI0(beta);
}

} // namespace zelvo
