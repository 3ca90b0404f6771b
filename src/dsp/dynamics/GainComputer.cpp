/*
 * Turns a level in dB into a gain in dB at each tick end, by the rule of the current mode.
 * `configure` derives the coefficients and has to run before `compute`, which picks one method for
 * the whole block. The compressor, limiter and expander work out a target and pass it through
 * `smooth`, while level control steers a slowly moving gain of its own. They share the hold and
 * the envelopes, so what these mean depends on the mode.
 */
#include "dsp/dynamics/GainComputer.h"

#include "zdsp/core/fast_math.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr float kSlowEnvelopeAtRestDb = 1e-8f;
constexpr float kClipControlStrength = 0.8f;
/// The expander smooths this less its reduction, so that it opens with the attack and closes with the
/// release.
constexpr float kExpanderOpenDb = 120.0f;

constexpr float kControlStartLevelDb = -30.0f;
/// How far the level control's idea of the level falls in one release time.
constexpr float kControlFallDb = 3.0f;
constexpr float kControlCreepDbPerSec = 0.2f;
/// From this error on, the level control moves at its full rate.
constexpr float kControlFullRateErrorDb = 10.0f;

} // namespace

void GainComputer::configure(const DynamicsSettings& settings, const SideChain& sideChain) {
    settings_ = settings;
    sideChain_ = sideChain;
    // The share of each dB above the knee that is taken away: 0.9375 at ratio 16, and 0 at ratio
    // 1.
    slope_ = 1.0f - 1.0f / settings.ratio;
    kneeCurvature_ = slope_ / (2.0f * settings.kneeWidthDb);

    const float rate = sideChain.tickRate();
    attack_ = onePoleCoefficient(settings.attackMs, rate);
    release_ = onePoleCoefficient(settings.releaseMs, rate);
    slowAttack_ = onePoleCoefficient(settings.slowAttackTimeMs, rate);
    slowRelease_ = onePoleCoefficient(settings.slowReleaseTimeMs, rate);
    hold_.length = ticksIn(settings.holdTimeMs, rate);

    const int ticksAhead = ticksIn(settings.lookAheadTimeMs, sideChain.sampleRate) / sideChain.tickSize;
    // What the attack still lacks when the lookahead is over, scaled by the strength. With
    // `attack_` at 0.5 and one tick ahead it is 0.8 * 0.25 = 0.2, and the boost is 1.25. A
    // strength below 1 keeps the divisor above 0.
    attackShortfall_ = kClipControlStrength * std::pow(1.0f - attack_, static_cast<float>(ticksAhead + 1));
    shortfallBoost_ = 1.0f / (1.0f - attackShortfall_);
}

void GainComputer::reset(float startDb) {
    hold_.clear();
    releasedDb_ = attackedDb_ = startDb;
    slowDb_ = kSlowEnvelopeAtRestDb;
    controlGainDb_ = 0.0f;
}

void GainComputer::startLevelControl(float gainDb) {
    releasedDb_ = attackedDb_ = hold_.held = kControlStartLevelDb;
    controlGainDb_ = gainDb;
}

/// A parabola as wide as the knee, starting at the threshold, then a straight line.
inline float GainComputer::reductionFor(float excessDb) const {
    const float excess = std::max(excessDb, 0.0f);
    // Both pieces meet at the end of the knee: at ratio 16 and a width of 4 dB, each gives 1.875
    // dB for an excess of 4, with the same slope.
    const float reduction = excess <= settings_.kneeWidthDb
                                ? excess * excess * kneeCurvature_
                                : (excess - 0.5f * settings_.kneeWidthDb) * slope_;
    return std::min(reduction, settings_.maximumGainChangeDb);
}

/// Hold, release and attack in series; with dual time constants, a slow envelope is the floor.
inline float GainComputer::smooth(float valueDb) {
    const float held = hold_.next(valueDb);
    // A rise passes at once and only a fall is slowed: from 10 towards a held 0, with `release_`
    // at 0.1, the next value is 9.
    releasedDb_ = std::max(held, (1.0f - release_) * releasedDb_ + release_ * held);
    attackedDb_ += attack_ * (releasedDb_ - attackedDb_);
    if (!settings_.enableDualTimeConst)
        return attackedDb_;
    const float decayed = slowDb_ * (1.0f - slowRelease_);
    // Rises only while the fast envelope is above the decayed value, and otherwise just decays
    // towards 0.
    slowDb_ = decayed + slowAttack_ * std::max(attackedDb_ - decayed, 0.0f);
    return std::max(attackedDb_, slowDb_);
}

inline float GainComputer::controlLevel(float levelDb) {
    const float rate = sideChain_.tickRate();
    const float fallDb = kControlFallDb * 1000.0f / (settings_.releaseMs * rate);
    releasedDb_ = std::max(hold_.next(levelDb), releasedDb_ - fallDb);
    attackedDb_ += attack_ * (releasedDb_ - attackedDb_);

    // Below the freeze level the gain stands still, while the envelopes above go on following the
    // input.
    if (levelDb > settings_.freezeLevelDb) {
        // The threshold serves as the target level. An envelope of -20 with a gain of 3 and a
        // target of -22 is 5 dB too loud, which gives urgency 0.5; at 6 dB per second the gain
        // then falls by 0.2 + 3 = 3.2 dB per second.
        const float errorDb = attackedDb_ + controlGainDb_ - settings_.thresholdDb;
        const float urgency = std::min(std::abs(errorDb), kControlFullRateErrorDb) / kControlFullRateErrorDb;
        const float stepDb = (kControlCreepDbPerSec + settings_.maxGainChangeRateDbPerSec * urgency) / rate;
        controlGainDb_ += errorDb > 0.0f ? -stepDb : stepDb;
        controlGainDb_ =
            std::clamp(controlGainDb_, -settings_.maximumGainChangeDb, settings_.maximumGainBoostDb);
    }
    return controlGainDb_ + settings_.makeupDb;
}

inline float GainComputer::compress(float levelDb) {
    const float inputGainDb = drive_ * settings_.inputGainDb;
    const float reductionDb = smooth(reductionFor(inputGainDb + levelDb - drive_ * settings_.thresholdDb));
    const float wet = gainOfDb(inputGainDb + drive_ * settings_.makeupDb - reductionDb);
    // The dry share is added as a linear gain, since the caller multiplies the input by one
    // factor. The sum goes back to dB, as the other modes return.
    return zdsp::k_db_per_log2_gain * zdsp_fast_log2_fine(settings_.dryWetMix + wet);
}

inline float GainComputer::limit(float levelDb) {
    float excessDb = std::clamp(levelDb + settings_.inputGainDb - settings_.thresholdDb, 0.0f,
                                settings_.maximumGainChangeDb);
    // Continuing the example in `configure`, an excess of 8 with 2 dB reached aims for (8 - 0.4) *
    // 1.25 = 9.5 dB.
    if (settings_.clipControlEnabled)
        excessDb = std::max(excessDb, (excessDb - attackShortfall_ * attackedDb_) * shortfallBoost_);
    return settings_.inputGainDb + settings_.makeupDb - smooth(excessDb);
}

inline float GainComputer::expand(float levelDb) {
    const float inputGainDb = drive_ * settings_.inputGainDb;
    // A reduction of 30 dB is smoothed as 90, and taking 120 off again gives -30. The reduction is
    // capped at `maximumGainChangeDb`, whose declared limit of 100 keeps the smoothed target
    // positive.
    const float openingDb =
        smooth(kExpanderOpenDb - reductionFor(settings_.thresholdDb - inputGainDb - levelDb));
    return inputGainDb + drive_ * settings_.makeupDb + (openingDb - kExpanderOpenDb);
}

template <float (GainComputer::*gainFor)(float)>
void GainComputer::computeWith(const float* levelsDb, float* gainsDb) {
    // Reads and writes one index at a time, so both arrays may be the same.
    sideChain_.forEachTick([&](int end) { gainsDb[end] = (this->*gainFor)(levelsDb[end]); });
}

void GainComputer::compute(const float* levelsDb, float* gainsDb) {
    switch (settings_.mode) {
    case DynamicsMode::LevelControl:
        return computeWith<&GainComputer::controlLevel>(levelsDb, gainsDb);
    case DynamicsMode::Compressor:
        return computeWith<&GainComputer::compress>(levelsDb, gainsDb);
    case DynamicsMode::Limiter:
        return computeWith<&GainComputer::limit>(levelsDb, gainsDb);
    case DynamicsMode::Expander:
        return computeWith<&GainComputer::expand>(levelsDb, gainsDb);
    case DynamicsMode::None:
        // The envelopes are not advanced here and keep their last values.
        sideChain_.forEachTick([&](int end) { gainsDb[end] = 0.0f; });
    }
}

} // namespace zelvo
