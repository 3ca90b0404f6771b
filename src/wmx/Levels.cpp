/*
 * Converts levels with a factor of 20 for amplitudes and 10 for powers, so that an amplitude and
 * its square give the same decibels.
 */
#include "wmx/Levels.h"

#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

// 0.5 gives about -6.02 dB, 0 gives minus infinity.
double amplitudeToDb(double amplitude) {
    return 20 * std::log10(amplitude);
}

double dbToAmplitude(double levelDb) {
    return std::pow(10.0, levelDb / 20);
}

Eigen::ArrayXf dbToAmplitude(const Eigen::ArrayXf& levelsDb) {
    return levelsDb.unaryExpr([](float levelDb) { return std::pow(10.0f, levelDb / 20); });
}

Eigen::ArrayXf powerToDb(const Eigen::ArrayXf& powers) {
    return powers.unaryExpr([](float power) { return 10 * std::log10(power); });
}

float rmsLevel(const Eigen::ArrayXf& signal) {
    return std::sqrt(signal.square().sum() / static_cast<float>(signal.size()));
}

float tiltDb(float frequencyHz, float dbPerOctave) {
    constexpr float kPivotHz = 632.45553f;
    // Twice the pivot frequency gives `dbPerOctave`, half of it the negative.
    return dbPerOctave * std::log2(frequencyHz / kPivotHz);
}

} // namespace ZelvoWmxEigen::wmxEigen
