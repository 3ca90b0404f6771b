/// Fractional-octave smoothing of a spectrum on linear bins: a triangular mean whose width grows with the
/// bin number. `fraction` is in octaves; unless it is positive, smoothing throws std::bad_alloc.
/// For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// Smooths every bin, at a cost that is quadratic in their number. The spectrum is taken to stay at its end
/// values beyond its ends; one that is too short for any window comes back unchanged.
Eigen::ArrayXf smoothFractionalOctave(const Eigen::ArrayXf& spectrum, float fraction);
Eigen::ArrayXd smoothFractionalOctave(const Eigen::ArrayXd& spectrum, float fraction);

/// Smooths about ten bins a window width and joins them with cubics, which can overshoot.
Eigen::ArrayXf smoothFractionalOctaveFast(const Eigen::ArrayXf& spectrum, float fraction);

/// `smoothFractionalOctaveFast` for magnitudes and powers. Beside a steep slope the cubics dip below zero,
/// so this floors them at the smallest value that went in.
Eigen::ArrayXf smoothMagnitudes(const Eigen::ArrayXf& magnitudes, float fraction);

/// Rising bin numbers below `binCount`, from 0, `fraction * step` of their value apart and at least one.
/// Empty unless that product is positive.
Eigen::ArrayXi fractionalOctaveSampleBins(int binCount, float fraction, float step);

} // namespace ZelvoWmxEigen::wmxEigen
