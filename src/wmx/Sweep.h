/// Exponential sine sweeps, the excitation of an acoustic measurement.
/// Lengths are in samples. For set-up time.
#pragma once

#include <Eigen/Core>

#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

/// `repetitions` times a sweep of `length` samples followed by `padding` zeros. A `fadeWidthHz` above 1 fades
/// the sweep out over that much of its top end. Empty unless there is at least one sweep of two samples.
std::vector<float> generateSweep(int length, double startHz, double endHz, int padding, int repetitions,
                                 double sampleRate, double fadeWidthHz);

/// The same with a gain on the first sweep only; the repetitions stay unshaped. The gain ramps between the
/// first two (Hz, linear gain) rows of `gains` and is constant outside them. A single row holds throughout.
Eigen::ArrayXf generateShapedSweep(int length, double startHz, double endHz, int padding, int repetitions,
                                   double sampleRate, double fadeWidthHz, const Eigen::ArrayX2f& gains);

} // namespace ZelvoWmxEigen::wmxEigen
