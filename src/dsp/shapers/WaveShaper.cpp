/*
 * Runs each block through a table, an absolute value, a slew limiter or a clip that follows the
 * envelope, as the type demands. `prepare` must come first, because it sizes the scratch buffers
 * and makes one slewer a channel. `process` cuts the signal into pieces that fit those buffers,
 * measures one envelope across the channels where the type needs it, and then shapes each channel.
 * Parameters act through derived linear values, which the table is computed from.
 */
#include "dsp/shapers/WaveShaper.h"

#include "dsp/shapers/ClipCurves.h"
#include "support/Simd.h"
#include "zdsp/core/levels.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

using zelvo::simd::Float4;
using zelvo::simd::transform;

namespace {

// The tube curve is undefined for no distortion and for a working point of 0.
constexpr float kLeastDistortion = 0.01f;
constexpr float kWorkingPointForZero = 0.001f;
/// Keeps the divisor positive while the envelope is still rising from rest.
constexpr float kEnvelopeOffset = 0.001f;

} // namespace

void WaveShaper::declareParams() {
    addBoolParam(kBypass, "bypass", bypass_);
    addIntParam(kClipType, "cliptype", clipType_, kNoShaping, kSlew);
    addFloatParam(kGainDb, "gaindB", gainDb_, -12.0f, 12.0f);
    addFloatParam(kSoftLimitDb, "softlimitdB", softLimitDb_, -42.0f, 0.0f);
    addFloatParam(kHardLimitDb, "hardlimitdB", hardLimitDb_, -24.0f, 0.0f);
    addFloatParam(kDist, "dist", distortion_, kLeastDistortion, 10.0f);
    addFloatParam(kQ, "Q", workingPoint_, -5.0f, 10.0f);
    addFloatParam(kMix, "mix", mix_, 0.0f, 1.0f);
    addFloatParam(kOutGainDb, "outGaindB", outGainDb_, -12.0f, 12.0f);
    addFloatParam(kInputSubtractionLevelDb, "inputSubtractionLeveldB", inputSubtractionLevelDb_, -60.0f,
                  0.0f);
    addFloatParam(kEnvAttack, "envattack", attackMs_, 0.0f, 50.0f);
    addFloatParam(kEnvHold, "envhold", holdMs_, 0.0f, 40.0f);
    addFloatParam(kEnvRelease, "envrelease", releaseMs_, 0.0f, 1000.0f);
    addFloatParam(kEnvMinLevelDb, "envMinLvldB", envelopeFloorDb_, -60.0f, 0.0f);
}

void WaveShaper::prepare(double sampleRate, int blockSize, int numChannels) {
    // At least one sample, because `process` advances by this size and would never finish with 0.
    envelope_.assign(static_cast<size_t>(std::max(blockSize, 1)), 0.0f);
    shaped_.assign(envelope_.size(), 0.0f);
    // The slewers are replaced by new ones, so this precedes the calls that give them the sample
    // rate and their times.
    slewers_.assign(static_cast<size_t>(std::max(numChannels, 0)), EnvelopeFollower());
    forEachFollower(
        [&](EnvelopeFollower& follower) { follower.setSampleRate(static_cast<float>(sampleRate)); });
    updateEverything();
}

void WaveShaper::recover() {
    forEachFollower([](EnvelopeFollower& follower) { follower.recover(); });
}

// Gains, follower times and the limit of the envelope clip are read directly while processing, so
// they act without a new table.
void WaveShaper::paramChanged(int index, ChangeSource /*source*/) {
    updateLevels();
    updateAttackAndRelease();
    if (index == kEnvHold)
        updateHold();
}

void WaveShaper::updateEverything() {
    updateLevels();
    updateAttackAndRelease();
    updateHold();
    // Comes after `updateLevels`, since `curveAt` reads the linear limits and the corrected tube
    // settings.
    curve_.fill([this](double x) { return curveAt(x); });
}

void WaveShaper::updateLevels() {
    gain_ = zdsp_db_to_gain(gainDb_);
    softLimit_ = zdsp_db_to_gain(softLimitDb_);
    hardLimit_ = zdsp_db_to_gain(hardLimitDb_);
    outGain_ = zdsp_db_to_gain(outGainDb_);
    follower_.setFloor(zdsp_db_to_gain(envelopeFloorDb_));
    // These corrections overwrite the parameter's own fields, so no later reader meets a zero that
    // `tubeCurve` would divide by.
    distortion_ = std::max(distortion_, kLeastDistortion);
    if (workingPoint_ == 0.0f)
        workingPoint_ = kWorkingPointForZero;
}

void WaveShaper::updateAttackAndRelease() {
    forEachFollower([this](EnvelopeFollower& follower) {
        follower.setAttack(attackMs_);
        follower.setRelease(releaseMs_);
    });
}

void WaveShaper::updateHold() {
    forEachFollower([this](EnvelopeFollower& follower) { follower.setHold(holdMs_); });
}

// The input gain is already applied to `x`, and for the levelled types `x` is relative to the
// envelope. The envelope clip, the rectifier and the slew do not read the table while they are
// selected.
double WaveShaper::curveAt(double x) const {
    switch (clipType_) {
    case kSoftClip:
        return zelvo::softClip(x, softLimit_, hardLimit_);
    case kNegativeSoftClip:
    case kLevelledNegativeSoftClip:
        return x < 0.0 ? zelvo::softClip(x, softLimit_, hardLimit_) : x;
    case kEnvelopeHardClip:
        return zelvo::hardClip(x, hardLimit_);
    case kTube:
    case kLevelledTube:
        return zelvo::tubeCurve(x, distortion_, workingPoint_);
    case kRectifier:
        return std::abs(x);
    case kLevelledTanh:
        return zelvo::tanhClip(x, softLimit_);
    case kLevelledAsymmetricTanh:
        // The two limits serve as knees for the two halves: `softLimit_` for negative input,
        // `hardLimit_` for the rest.
        return zelvo::tanhClip(x, x < 0.0 ? softLimit_ : hardLimit_);
    default:
        return x;
    }
}

// Decides both whether `process` measures the envelope and whether `processChannel` divides by it.
// A new levelled type has to be added here as well as in `curveAt`.
bool WaveShaper::isLevelled() const {
    return clipType_ == kLevelledNegativeSoftClip || clipType_ == kLevelledTube ||
           clipType_ == kLevelledTanh || clipType_ == kLevelledAsymmetricTanh;
}

void WaveShaper::process(float* const* channels, int numSamples, int numChannels) {
    const int numPrepared = std::min(numChannels, static_cast<int>(slewers_.size()));
    if (bypass_ || clipType_ <= kNoShaping || clipType_ > kSlew || numPrepared < 1)
        return;
    const int blockSize = static_cast<int>(envelope_.size());
    // With 512 samples prepared, a call with 1200 runs as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += blockSize) {
        const int count = std::min(blockSize, numSamples - start);
        // Measured before any channel is shaped, because shaping overwrites the input. All
        // prepared channels share the result, so their balance does not affect how each is
        // levelled.
        if (isLevelled() || clipType_ == kEnvelopeHardClip)
            follower_.follow(channels, numPrepared, start, count, envelope_.data());
        for (int c = 0; c < numPrepared; ++c)
            processChannel(channels[c] + start, count, slewers_[static_cast<size_t>(c)]);
    }
}

void WaveShaper::processChannel(float* samples, int count, EnvelopeFollower& slewer) {
    // This type writes its result in place and skips the mix below.
    if (clipType_ == kEnvelopeHardClip) {
        clipAtEnvelope(samples, count);
        return;
    }
    float* const shaped = shaped_.data();
    if (clipType_ == kSlew) {
        slewer.slew(samples, shaped, count);
    } else {
        // The result goes to a separate buffer, so `samples` still holds the dry signal for the
        // mix. The slew above takes its input without this gain.
        zdsp_vec_scale(samples, gain_, shaped, count);
        if (clipType_ == kRectifier)
            zdsp_vec_abs(shaped, shaped, count);
        else if (isLevelled())
            applyLevelledCurve(shaped, count);
        else
            curve_.apply(shaped, count);
    }
    // The dry part never had the input gain, but it does get the output gain: a mix of 0.25 and an
    // output gain of 2 give 1.5 x + 0.5 y.
    const Float4 dry((1.0f - mix_) * outGain_);
    const Float4 wet(mix_ * outGain_);
    transform([=](Float4 x, Float4 y) { return dry * x + wet * y; }, samples, count, samples, shaped);
}

// Both steps use the same offset, so whatever the curve leaves linear returns at its old level. At
// an envelope of 0.099, a sample of 0.05 enters the curve as 0.5 and the result is multiplied by
// 0.1. The envelope is that of the signal before the input gain, so the gain still drives the
// curve harder.
void WaveShaper::applyLevelledCurve(float* samples, int count) const {
    const float* const envelope = envelope_.data();
    transform([](Float4 x, Float4 level) { return x / (level + kEnvelopeOffset); }, samples, count, samples,
              envelope);
    curve_.apply(samples, count);
    transform([](Float4 y, Float4 level) { return y * (level + kEnvelopeOffset); }, samples, count, samples,
              envelope);
}

// The limit is a share of the envelope: a hard limit of 0.5 at a level of 0.5 clips at 0.25, so a
// sample of 0.2 with a gain of 2 becomes 0.25 before the output gain.
void WaveShaper::clipAtEnvelope(float* samples, int count) const {
    const auto clip = [gain = gain_, limit = hardLimit_, outGain = outGain_](Float4 x, Float4 level) {
        return outGain * xsimd::max(xsimd::min(gain * x, limit * level), -limit * level);
    };
    transform(clip, samples, count, samples, envelope_.data());
}
