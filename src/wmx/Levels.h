/// Conversions between amplitude, power and decibels, and simple level measures.
/// Stateless, so safe on any thread.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

double amplitudeToDb(double amplitude);
double dbToAmplitude(double levelDb);

/// 10^(level / 20) of every element.
Eigen::ArrayXf dbToAmplitude(const Eigen::ArrayXf& levelsDb);
/// 10 · log10 of every element.
Eigen::ArrayXf powerToDb(const Eigen::ArrayXf& powers);

/// The root mean square; NaN for an empty signal.
float rmsLevel(const Eigen::ArrayXf& signal);

/// The line of `dbPerOctave` that passes 0 dB at 632.456 Hz, the geometric centre of 20 Hz to 20 kHz.
float tiltDb(float frequencyHz, float dbPerOctave);

} // namespace ZelvoWmxEigen::wmxEigen
