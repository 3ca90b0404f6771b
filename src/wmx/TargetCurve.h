/// Designs the response that equalisation should aim at, as rows of (Hz, dB), from a loudspeaker's measured
/// levels in dB on linear bins from 0 Hz to the Nyquist frequency. For set-up time.
#pragma once

#include "wmx/Passband.h"

#include <Eigen/Core>

#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

enum class TargetMode : unsigned {
    Flat = 0,
    Tilt = 1,
    /// Also raises the bass, up to 120 Hz, if the loudspeaker plays louder there than the tilt.
    BassBoost = 2,
    /// Also keeps a third of whatever bass exceeds the boost.
    FollowBass = 3,
};

/// A tilt from -0.8 to 0 dB per octave: the more reverberant the response, the steeper.
float estimateTargetSlope(const Eigen::ArrayXf& impulseResponse, int sampleRate);

/// 0 dB at both edges of the band, and between them a `tiltDb` line that starts above the loudspeaker's
/// roll-off; only the edges if that leaves no room. The slope is used as given, even in the flat mode.
/// Empty for fewer than two bins.
Eigen::ArrayX2f designTargetCurve(TargetMode mode, const Eigen::ArrayXf& levelsDb, int sampleRate,
                                  float dbPerOctave, Passband band);

/// A curve for each response, all from the lowest edge that `detectPassbandStrict` finds up to `highHz`.
/// A positive `dbPerOctave` asks for an estimate from the impulse responses; it receives the slope used.
/// Empty for an unknown mode, lists of unequal length, a response that the detector refuses, or no band.
std::vector<Eigen::ArrayX2f> designTargetCurves(TargetMode mode,
                                                const std::vector<Eigen::ArrayXf>& responsesDb,
                                                const std::vector<Eigen::ArrayXf>& impulseResponses,
                                                double sampleRate, float highHz, float& dbPerOctave);

} // namespace ZelvoWmxEigen::wmxEigen
