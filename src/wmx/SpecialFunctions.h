/// The log-gamma function, binomial coefficients and polynomials from their roots.
/// Stateless, so safe on any thread.
#pragma once

#include <Eigen/Core>

#include <cstdint>

namespace ZelvoWmxEigen::wmxEigen {

/// ln Γ(x) for positive x. Infinity at 0, NaN for a negative or infinite x, and 0 for NaN.
double logGamma(double x);
float logGamma(float x);

/// n over k through `logGamma`, unrounded; 0 outside 0 <= k <= n.
double binomial(Eigen::Index n, Eigen::Index k);

/// `binomial` as the nearest integer, saturating.
int32_t binomialCoefficient(int32_t n, int32_t k);

/// The monic polynomial with these roots, highest power first.
Eigen::ArrayXcd polynomialFromRoots(const Eigen::ArrayXcd& roots);

} // namespace ZelvoWmxEigen::wmxEigen
