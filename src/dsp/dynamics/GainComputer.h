/// Turns one level a tick into one gain a tick, both in dB, as level control, compressor, limiter or
/// expander. Apart from the level control, each is a static curve followed by the same ballistics.
#pragma once

#include "dsp/dynamics/DynamicsSettings.h"
#include "dsp/dynamics/SideChain.h"
#include "dsp/envelope/Ballistics.h"

namespace zelvo {

class GainComputer {
public:
    /// Takes a copy of the settings, and keeps the state.
    void configure(const DynamicsSettings& settings, const SideChain& sideChain);
    /// Scales the input gain and the makeup of compressor and expander, and the compressor's threshold.
    void setDrive(float drive) { drive_ = drive; }

    /// Clears the state; the ballistics then release from `startDb`.
    void reset(float startDb = 0.0f);
    void clearHold() { hold_.clear(); }
    /// Makes the level control start from a gain, on the assumption of a quiet signal.
    void startLevelControl(float gainDb);

    void compute(const float* levelsDb, float* gainsDb);

private:
    template <float (GainComputer::*gainFor)(float)>
    void computeWith(const float* levelsDb, float* gainsDb);

    float controlLevel(float levelDb);
    float compress(float levelDb);
    float limit(float levelDb);
    float expand(float levelDb);

    float reductionFor(float excessDb) const;
    float smooth(float valueDb);

    DynamicsSettings settings_;
    SideChain sideChain_;
    float drive_ = 1.0f;

    float slope_ = 0.0f;
    float kneeCurvature_ = 0.0f;
    float attack_ = 1.0f;
    float release_ = 1.0f;
    float slowAttack_ = 1.0f;
    float slowRelease_ = 1.0f;
    /// The share of a step that the attack is taken not to cover within the lookahead.
    float attackShortfall_ = 0.0f;
    float shortfallBoost_ = 1.0f;

    PeakHold hold_;
    float releasedDb_ = 0.0f;
    float attackedDb_ = 0.0f;
    float slowDb_ = 0.0f;
    /// The level control's gain, without the makeup.
    float controlGainDb_ = 0.0f;
};

} // namespace zelvo
