/*
 * Works out factorial ratios as sums of log-gammas, so that large factorials never have to be
 * formed, and builds polynomials one root at a time.
 */
#include "wmx/SpecialFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

/// `reentrant` is one of the C library's lgamma_r family: plain lgamma writes a global.
template <typename Real, typename Function>
Real logGammaThrough(Function reentrant, Real x) {
    using Limits = std::numeric_limits<Real>;
    if (std::isnan(x))
        return 0;
    if (std::isinf(x))
        return Limits::quiet_NaN();
    // Close to zero, ln Γ(x) is -ln x. Zero and negative values also end here, where the logarithm
    // supplies the infinity or the NaN.
    if (x <= Limits::epsilon())
        return -std::log(x);
    int sign = 0;
    return reentrant(x, &sign);
}

} // namespace

double logGamma(double x) {
    return logGammaThrough(lgamma_r, x);
}

float logGamma(float x) {
    return logGammaThrough(lgammaf_r, x);
}

double binomial(Eigen::Index n, Eigen::Index k) {
    if (k < 0 || k > n)
        return 0;
    const auto logFactorial = [](Eigen::Index i) { return logGamma(static_cast<double>(i) + 1); };
    return std::exp(logFactorial(n) - logFactorial(n - k) - logFactorial(k));
}

int32_t binomialCoefficient(int32_t n, int32_t k) {
    constexpr double kLargest = std::numeric_limits<int32_t>::max();
    // The limit comes before the cast, which is undefined for values that do not fit.
    return static_cast<int32_t>(std::min(std::round(binomial(n, k)), kLargest));
}

Eigen::ArrayXcd polynomialFromRoots(const Eigen::ArrayXcd& roots) {
    Eigen::ArrayXcd coefficients = Eigen::ArrayXcd::Zero(roots.size() + 1);
    coefficients[0] = 1;
    // Each root multiplies the polynomial in place, from the last coefficient down so that `i - 1`
    // is still the old value. Roots 2 and 3 give 1, -2, 0 and then 1, -5, 6.
    for (Eigen::Index degree = 0; degree < roots.size(); ++degree)
        for (Eigen::Index i = degree + 1; i > 0; --i)
            coefficients[i] -= roots[degree] * coefficients[i - 1];
    return coefficients;
}

} // namespace ZelvoWmxEigen::wmxEigen
