/// Chooses or blends between the first half of the channels, A, and the second half, B. Its enable switch
/// picks one of two settings, by default all A when off and all B when on. Changes are not ramped.
/// Twice as many inputs as outputs are mixed, half as many are split, and equally many are only scaled.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

class abswitchProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter { kEnabled, kABlend, kBBlend, kAGain, kBGain };

    abswitchProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource) override;
    void endParamsUpdate() override;
    void activeStateChanged() override;

    bool isUtilityProcessor() const override { return true; }
    bool keepsRecursiveState() const override { return false; }
    bool changesChannelCount() const override { return true; }
    int getOutputChannelCount(int inputChannels, int engineOutputChannels) override;

    void numChannelsChanged() override;
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    struct Setting {
        float blend; ///< 0 is all A, 1 all B.
        float gain = 1.0f;
    };

    struct Gains {
        float a;
        float b;
    };

    Gains gainsInForce() const;
    void followSwitch() { inForce_ = useB_ ? &settingB_ : &settingA_; }

    bool layoutUsable_ = false;
    bool useB_ = true;
    Setting settingA_{.blend = 0.0f};
    Setting settingB_{.blend = 1.0f};
    const Setting* inForce_ = &settingB_;
};
