/// A processor that switches on and off without a click. Switching on, it passes two blocks through while its
/// processing settles and then crossfades for 50 ms; switching off, it crossfades at once.
#pragma once

#include "framework/FadeRecord.h"
#include "framework/ZelvoPluginProcessor.h"

class FadeablePlugin : public ZelvoPluginProcessor {
public:
    /// An override calls this too: it sizes the copy that a crossfade needs.
    void prepareToPlay(double sampleRate, int maxBlockLength) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void activeStateChanged() override;

    /// The effect itself. It also runs during the fade-out.
    virtual void processActive(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    /// Reports the latency that goes with the present active state.
    virtual void updateLatency() = 0;

protected:
    using ZelvoPluginProcessor::ZelvoPluginProcessor;

private:
    static constexpr float kFadeTimeMs = 50.0f;
    static constexpr int kSettlingBlocks = 2;

    void processTransition(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    juce::AudioBuffer<float> ownChannelsOf(juce::AudioBuffer<float>& buffer) const;
    int getNumOwnChannels() const;

    FadeRecord fade_{kFadeTimeMs};
    juce::AudioBuffer<float> bypassed_;
    int blocksToHold_ = 0;
};
