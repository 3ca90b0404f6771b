/// Turns the host's volume into a gain on the samples, or into its inverse, and moves to each new gain within
/// one block. It follows only its own enable switch: bypassing the effects must not change the volume.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

class VolumeCtrlProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter { kInvertVolume, kGainMultiplier, kFadeStyle };
    enum FadeStyle { kStep, kGeometric, kLinear, kReciprocal };

    VolumeCtrlProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    /// A preset does not call this, so its values reach the gain only with the next change of volume.
    void paramChanged(int paramIndex, ChangeSource) override;
    void volumeLevelChanged() override;
    bool isUtilityProcessor() const override { return true; }
    bool keepsRecursiveState() const override { return false; }
    const juce::String getParameterText(int index) override;

    /// A new stream starts at the gain of the current volume, without a fade to it.
    void prepareToPlay(double, int) override { startsStream_ = true; }
    void releaseResources() override {}
    void reset() override { startsStream_ = true; }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    void fade(juce::AudioBuffer<float>& buffer) const;

    bool invert_ = false;
    float gainMultiplier_ = 1.0f;
    int fadeStyle_ = kGeometric;

    float followedLevelDb_ = 0.0f;
    float targetGain_ = 1.0f;
    float previousGain_ = 1.0f;
    bool startsStream_ = true;
};
