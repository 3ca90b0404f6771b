/// Measures of an impulse response: its peak, its onset, its clarity, and the window that holds most of it.
/// Positions are in samples. For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// The first sample of the largest magnitude; 0 for an empty response.
int peakIndex(const Eigen::ArrayXf& response);

/// The first sample that reaches `threshold` times the peak magnitude.
/// -1 for an empty response or a threshold outside 0.001 ... 1.
int onsetIndex(const Eigen::ArrayXf& response, float threshold);

/// The energy below 15 kHz up to `boundaryMs` after the onset, over the energy after that.
/// -1 for silence, a boundary outside the response, or a rate of 30 kHz or less.
float clarityDb(const Eigen::ArrayXf& response, float boundaryMs, int sampleRate);

/// `length` samples with the energy peak at `peakFraction` of them, as far as the response's ends allow;
/// zeros fill what it lacks. `start`, unless null, receives the first one's index, which is at most
/// `maxStart` if that is positive.
Eigen::ArrayXf extractAroundPeak(const Eigen::ArrayXf& response, int length, float peakFraction, int* start,
                                 int maxStart);

/// The signal through b / a (transposed direct form II), from rest. Empty if a[0] is 0.
Eigen::ArrayXd filterSignal(const Eigen::ArrayXd& b, const Eigen::ArrayXd& a, const Eigen::ArrayXd& signal);

} // namespace ZelvoWmxEigen::wmxEigen
