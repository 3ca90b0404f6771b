/// Minimum-phase FIR filters that take a measured loudspeaker to a target, with their gain softly held under
/// a limit curve. Curves have rows of (Hz, dB). For set-up time.
#pragma once

#include <Eigen/Core>

#include <map>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

/// Corrects the mean power of `measurements`, an impulse response a column, smoothed over `smoothingOctaves`.
/// The taps span half of the responses' length times `paddingFactor`, and 0.375 s at most.
/// Empty without a measurement or a curve, or with room for fewer than four taps.
Eigen::ArrayXf designCorrectionFilter(const Eigen::ArrayXXf& measurements, const Eigen::ArrayX2f& targetCurve,
                                      const Eigen::ArrayX2f& limitCurve, float smoothingOctaves,
                                      float sampleRate, int paddingFactor);

/// Takes `measuredDb` to `referenceDb`, N bins each at `sampleRate`, with a filter of min(8192, 2N - 2) taps
/// for each of `rates`. `predictedDb`, unless null, receives the corrected response.
/// Empty for responses of unequal size or fewer than two bins, or without a limit curve.
std::map<int, Eigen::ArrayXf> designCorrectionFiltersPerRate(const Eigen::ArrayXf& measuredDb,
                                                             const Eigen::ArrayXf& referenceDb,
                                                             const Eigen::ArrayX2f& limitCurve,
                                                             double sampleRate, const std::vector<int>& rates,
                                                             Eigen::ArrayXf* predictedDb = nullptr);

/// Leaves values alone up to `knee` below their ceiling, then bends them onto it along a circular arc.
/// There is one ceiling for all values or one for each; otherwise the result is a single 0.
Eigen::ArrayXf softLimit(const Eigen::ArrayXf& values, const Eigen::ArrayXf& ceilings, float knee);

/// The indices of the true elements, ascending.
Eigen::ArrayXi findIndices(const Eigen::ArrayX<bool>& mask);

} // namespace ZelvoWmxEigen::wmxEigen
