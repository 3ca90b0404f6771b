/// The dynamics stage of the composite effects: a `MultiBandDynamics` whose drive follows the volume.
/// The output channels are shared evenly among the bands. Blocks of any but the prepared length pass.
#pragma once

#include "dsp/dynamics/ChainBuffer.h"
#include "dsp/dynamics/MultiBandDynamics.h"
#include "effects/brontavox/stages/DelayChangeListener.h"
#include "effects/brontavox/stages/DriveMapping.h"
#include "framework/ZelvoPluginProcessor.h"

class DynamicsProcessor final : public ZelvoPluginProcessor, public ChainStage, private DynamicsOwner {
public:
    enum ParamIndex {
        kSelectedPreset,
        kSelectedPresetPath,
        kLocalEnabled,
        kSideChainBlockSize,
        kFirstDriveParam,
        kExcursionModelName = kFirstDriveParam + DriveMapping::kNumParams,
        kSelectedTab
    };

    /// With `noSideChain` the stage is a link of a `ChainBuffer`: it turns its buffer into levels and leaves
    /// the gains to the chain. Such a link measures the levels itself if it has `independentBands`, and
    /// otherwise continues from those of the link before it.
    DynamicsProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int bandCount,
                      int sideChainBlockSize, bool noSideChain, bool independentBands);

    // Neither is owned.
    DelayChangeListener* delayChangeListener = nullptr;
    ChainBuffer* chainBuffer = nullptr;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { dynamics_.releaseResources(); }
    void reset() override { dynamics_.reset(); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void declareParams() override;
    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override;
    void activeStateChanged() override { updateLatency(); }
    void volumeLevelChanged() override { updateDrive(); }

    /// Reports the latency, 0 while inactive, to the chain buffer and the listener.
    void updateLatency() override;

    MultiBandDynamics& getDynamics() override { return dynamics_; }
    int getStageLatency() const override { return getLatencySamples(); }
    bool computesGains(int numSamples) const override {
        return isActive() && dynamics_.processes(numSamples);
    }

private:
    juce::String describe() const override;
    void updateDrive() { dynamics_.setDrive(drive_.driveAt(getVolumeLevel())); }
    bool receivesLevels(int numSamples) const;

    MultiBandDynamics dynamics_;
    const bool noSideChain_;
    const bool independentBands_;
    int sideChainBlockSize_;
    DriveMapping drive_;
    juce::AudioBuffer<float> sideChain_;
    bool prepared_ = false;

    // Kept for the tuning tools.
    int selectedPreset_ = 1;
    juce::String selectedPresetPath_;
    juce::String excursionModelName_;
    int selectedTab_ = 0;
};
