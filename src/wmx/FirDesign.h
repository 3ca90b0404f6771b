/// FIR filters that follow a curve of (Hz, dB) rows, smoothed over half an octave.
/// An empty curve or an order below 1 gives no taps. For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// 2 · order + 1 exactly symmetric taps with the square of the curve's magnitude: twice its levels in dB.
Eigen::ArrayXf designLinearPhaseFir(const Eigen::ArrayX2f& curve, int order, double sampleRate);

/// order + 1 taps with the curve's magnitude, down to about 40 dB below its peak.
Eigen::ArrayXf designMinimumPhaseFir(const Eigen::ArrayX2f& curve, int order, double sampleRate);

} // namespace ZelvoWmxEigen::wmxEigen
