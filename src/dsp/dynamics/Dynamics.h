/// One band of dynamics: detector, gain computer and lookahead delay, which `MultiBandDynamics` drives step
/// by step. Every array is one prepared block long; between the steps, only its tick ends hold a value.
#pragma once

#include "dsp/dynamics/DelayBank.h"
#include "dsp/dynamics/DynamicsOwner.h"
#include "dsp/dynamics/GainComputer.h"
#include "dsp/dynamics/GainInterpolator.h"
#include "dsp/dynamics/LevelDetector.h"
#include "framework/ParamGroup.h"

#include <memory>

class PartitionedConvolver;

class Dynamics : public PluginParameters::ParamGroup {
public:
    enum ParamIndex {
        kBypass,
        kMakeup,
        kThreshold,
        kRatio,
        kAttack,
        kRelease,
        kKneeWidth,
        kRmsMode,
        kDryWetMix,
        kInputGainDb,
        kHoldTimeMs,
        kLongHoldTimeMs,
        kLookAheadTimeMs,
        kClipControlEnabled,
        kFreezeLevel,
        kFreezeEnabled,
        kSlowAttackTimeMs,
        kSlowReleaseTimeMs,
        kSmoothingTimeMs,
        kFreezeSensitivity,
        kEnableDualTimeConst,
        kRmsAveragingTimeMs,
        kMaximumGainChangeDb,
        kMaximumGainBoostDb,
        kMaxGainChangeRate,
        kOperatingMode,
        kTransientLeakageEnable,
        kGainFilterEnable,
        kModulationReduction,
        kSafeClip,
        kStartGainDb,
        kAutoAttackEnable,
        kAutoHoldEnable,
        kAutoReleaseEnable,
        kCompensateSideChainBlock
    };

    /// `owner` may be null.
    explicit Dynamics(DynamicsOwner* owner);
    ~Dynamics() override;

    // These return 0, or 1 for a side-chain block size that is no multiple of 4 or does not divide the block.
    /// The band starts from 10 dB of reduction, or stays unprepared on failure.
    int prepare(float sampleRate, int blockSize, int sideChainBlockSize, int numChannels);
    int prepareOrReset(float sampleRate, int blockSize, int sideChainBlockSize, int numChannels);
    int setSideChainBlockSize(int size);
    void releaseResources();
    void reset();

    /// A chained band delays levels instead of audio, so its lookahead is a whole number of ticks.
    void setChained(bool chained) { chained_ = chained; }
    void setDrive(float drive) { computer_.setDrive(drive); }

    bool isPrepared() const { return gainFilter_ != nullptr; }
    const DynamicsSettings& getSettings() const { return settings_; }
    int getLatency() const { return latency_; }
    int getGainFilterLatency() const;

    // The signal path, for a prepared band and its prepared channels.
    /// `levelsDb` may be the first channel.
    void analyseLevels(const float* const* channels, float* levelsDb);
    void computeGains(const float* levelsDb, float* gainsDb) { computer_.compute(levelsDb, gainsDb); }
    void gainsToLinear(float* gains) const { zelvo::ticksToLinear(sideChain_, gains); }
    /// Gives every sample a gain, through the gain filter if that is enabled.
    void expandGains(float* gains);
    /// Delays the channels by the latency and, unless bypassed, multiplies them by the gains.
    void applyGains(float* const* channels, const float* gains);
    /// The same for channels that carry levels in dB: the gains are added.
    void addGains(float* const* channels, const float* gainsDb);
    /// Does nothing on an unprepared band.
    void applyGainFilter(float* curve, int numSamples);

    void declareParams() override;
    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override;

private:
    using Combine = void (*)(const float*, const float*, float*, std::int32_t);

    void delayAndCombine(float* const* channels, const float* gains, Combine combine);
    void allocateDelayLines(int numChannels);
    void updateCoefficients();
    void updateTiming();
    void updateLookahead();
    int roundLookaheadToTicks(int lookahead);
    int addProcessingDelays(int lookahead) const;
    void startLevelControl();
    void adoptLevelControlTimes();

    DynamicsOwner* processor_;
    DynamicsSettings settings_;
    zelvo::SideChain sideChain_;
    bool chained_ = false;
    int latency_ = 0;

    zelvo::LevelDetector detector_;
    zelvo::GainComputer computer_;
    zelvo::GainInterpolator interpolator_;
    std::unique_ptr<PartitionedConvolver> gainFilter_;
    zelvo::DelayBank lookahead_;
};
