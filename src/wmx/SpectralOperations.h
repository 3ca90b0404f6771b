/// Operations on whole signals through the FFT: convolution, the analytic signal, minimum phase and power
/// spectra. An empty input gives an empty result. For set-up time.
#pragma once

#include <Eigen/Core>

#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

/// The linear convolution, of length a + b - 1.
Eigen::ArrayXf convolve(const Eigen::ArrayXf& a, const Eigen::ArrayXf& b);

/// Divides the spectrum of `a` by that of `b`; the length is a + b - 1. Not finite if the divisor has a zero.
Eigen::ArrayXf deconvolve(const Eigen::ArrayXf& a, const Eigen::ArrayXf& b);

/// The signal plus i times its Hilbert transform.
Eigen::ArrayXcf analyticSignal(const Eigen::ArrayXf& signal);

/// The minimum-phase factor of a linear-phase filter of n taps: n / 2 + 1 taps with the square root of its
/// magnitude. `magnitudeOffset` is added first, to keep the logarithm finite at zeros of the spectrum.
Eigen::ArrayXf minimumPhase(const Eigen::ArrayXf& taps, float magnitudeOffset);

/// The minimum-phase impulse response, of 2n - 2 samples, that has n positive magnitudes on the bins from
/// 0 Hz to the Nyquist frequency.
Eigen::ArrayXf minimumPhaseFromMagnitudes(const Eigen::ArrayXf& magnitudes);

/// The power in each bin, over a power of two of at least twice the signal's length. Silence reads -120 dB.
Eigen::ArrayXf powerSpectrumDb(const Eigen::ArrayXf& signal);

/// The mean power of the signals, smoothed over `fraction` of an octave, over a power of two of at least
/// `paddingFactor` times the first one's length. Silence reads -69.2 dB.
Eigen::ArrayXf averagePowerSpectrumDb(const std::vector<Eigen::ArrayXf>& signals, float fraction,
                                      int paddingFactor);

} // namespace ZelvoWmxEigen::wmxEigen
