/// Linear and logarithmic frequency axes, in Hz, and the way back from a frequency to an index.
/// A negative point count throws std::bad_alloc. For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// `count` equal steps from 0 to `lastHz`; a single point is `lastHz`.
Eigen::ArrayXf linearFrequencies(Eigen::Index count, float lastHz);

/// `count` equal ratios from `firstHz` to exactly `lastHz`; a single point is `lastHz`.
Eigen::ArrayXf logSpacedFrequencies(Eigen::Index count, float firstHz, float lastHz);
Eigen::ArrayXd logSpacedFrequencies(Eigen::Index count, double firstHz, double lastHz);

/// `position` rounded down and limited to 0 ... `last`; 0 for NaN.
Eigen::Index floorIndex(double position, Eigen::Index last);
/// The same, rounded to the nearest.
Eigen::Index nearestIndex(double position, Eigen::Index last);

/// The point of a log-spaced grid that is nearest in octaves; an end point for a frequency outside it.
Eigen::Index nearestLogGridPoint(float frequencyHz, float firstHz, float lastHz, Eigen::Index count);

/// `nearestLogGridPoint` with the upper limit first. Gives -1 for a frequency outside the grid, and for a
/// grid that reaches outside 0.5 Hz to 192 kHz.
int logGridIndex(float frequencyHz, float highHz, float lowHz, int count);

/// Walks up `grid` from `start` to the first point that is closer in Hz than the one after it.
/// Gives `fallback` if the grid ends first.
Eigen::Index walkToFrequency(const Eigen::ArrayXf& grid, float frequencyHz, Eigen::Index start,
                             Eigen::Index fallback);

} // namespace ZelvoWmxEigen::wmxEigen
