/// Window functions. A negative length throws std::bad_alloc.
/// For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// The symmetric Hann window without its two zero end points.
Eigen::ArrayXf hannWindow(Eigen::Index length);

/// A triangle of 2i / (length + 1) that falls again after the middle, except that the first weight is 2.
Eigen::ArrayXf triangularWeights(Eigen::Index length);

/// The first `length` taps, their last quarter faded out under half a Hann window.
Eigen::ArrayXf cutAndFadeOut(const Eigen::ArrayXf& taps, Eigen::Index length);

} // namespace ZelvoWmxEigen::wmxEigen
