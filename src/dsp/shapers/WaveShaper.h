/// A distortion with ten characteristics, mixed with the dry signal. The "levelled" ones divide by the
/// signal's envelope before the curve and multiply after it, so that they distort alike at any level.
#pragma once

#include "dsp/envelope/EnvelopeFollower.h"
#include "dsp/shapers/TransferTable.h"
#include "framework/ParamGroup.h"

#include <vector>

class WaveShaper : public PluginParameters::ParamGroup {
public:
    enum ParamIndex {
        kBypass,
        kClipType,
        kGainDb,
        kSoftLimitDb,
        kHardLimitDb,
        kDist,
        kQ,
        kMix,
        kOutGainDb,
        kInputSubtractionLevelDb,
        kEnvAttack,
        kEnvHold,
        kEnvRelease,
        kEnvMinLevelDb
    };

    enum ClipType {
        kNoShaping,
        kSoftClip,
        kNegativeSoftClip,
        kLevelledNegativeSoftClip,
        kEnvelopeHardClip,
        kTube,
        kLevelledTube,
        kRectifier,
        kLevelledTanh,
        kLevelledAsymmetricTanh,
        kSlew
    };

    WaveShaper() : ParamGroup("ws") {}

    void prepare(double sampleRate, int blockSize, int numChannels);
    /// Restarts the envelopes that are no longer finite, and keeps the others.
    void recover();
    /// In place, for any length. Channels beyond those prepared pass untouched.
    void process(float* const* channels, int numSamples, int numChannels);

    void declareParams() override;
    /// Leaves the table as it is: only `prepare` and bulk updates rebuild it.
    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override { updateEverything(); }

private:
    template <class Visit>
    void forEachFollower(Visit visit) {
        visit(follower_);
        for (EnvelopeFollower& slewer : slewers_)
            visit(slewer);
    }

    void updateEverything();
    void updateLevels();
    void updateAttackAndRelease();
    void updateHold();
    double curveAt(double x) const;

    bool isLevelled() const;
    void processChannel(float* samples, int count, EnvelopeFollower& slewer);
    void applyLevelledCurve(float* samples, int count) const;
    void clipAtEnvelope(float* samples, int count) const;

    bool bypass_ = true;
    int clipType_ = kSoftClip;
    float gainDb_ = 0.0f;
    float softLimitDb_ = -3.0f;
    float hardLimitDb_ = 0.0f;
    float distortion_ = 1.08f;
    float workingPoint_ = 0.03f;
    float mix_ = 1.0f;
    float outGainDb_ = 0.0f;
    /// Saved and restored, but without effect.
    float inputSubtractionLevelDb_ = -60.0f;
    float attackMs_ = 5.0f;
    float holdMs_ = 20.0f;
    float releaseMs_ = 20.0f;
    float envelopeFloorDb_ = -40.0f;

    float gain_ = 1.0f;
    float softLimit_ = 1.0f;
    float hardLimit_ = 1.0f;
    float outGain_ = 1.0f;
    zelvo::TransferTable curve_{1025};
    EnvelopeFollower follower_;
    /// One a channel.
    std::vector<EnvelopeFollower> slewers_;
    std::vector<float> envelope_;
    std::vector<float> shaped_;
};
