/// Breakpoint curves, with rows of (Hz, value) at rising positive frequencies, and spectra whose bin k of N
/// lies at k · sampleRate / (2N), just short of the Nyquist frequency. For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// The default curve for a band, given as one row of (low Hz, high Hz): 0 at both edges and a tilt of
/// -0.5 dB per octave between. Empty for any other number of rows.
Eigen::ArrayX2f bandBreakpoints(const Eigen::ArrayX2f& band);

/// Where a roll-off of 24 dB per octave through (`edgeHz`, `edgeDb`) meets the `tiltDb` line.
float rollOffMeetsTiltHz(float edgeHz, float edgeDb, float tiltDbPerOctave);

/// The curve at one frequency: straight over log frequency, flat beyond its ends. It needs at least one row.
float curveAt(const Eigen::ArrayX2f& curve, float frequencyHz);

/// The curve at every bin; empty without bins or rows.
Eigen::ArrayXf curveOnLinearGrid(const Eigen::ArrayX2f& curve, int binCount, double sampleRate);

/// The spectrum with the curve, smoothed over half an octave, in its place between the curve's ends.
/// The curve's first and last values are overwritten with the spectrum's, so that the two join up.
Eigen::ArrayXf blendCurveIntoSpectrum(const Eigen::ArrayXf& spectrum, Eigen::ArrayX2f& curve,
                                      double sampleRate);

/// The spectrum at the same bin spacing for another rate: cut short, or continued with its last value.
Eigen::ArrayXf extendSpectrumToRate(const Eigen::ArrayXf& spectrum, double fromRate, double toRate);

/// Equally spaced values over 0 ... `span`, resampled to `count` over the same span without overshoot.
Eigen::ArrayXf resampleSpectrum(const Eigen::ArrayXf& spectrum, double span, int count);

} // namespace ZelvoWmxEigen::wmxEigen
