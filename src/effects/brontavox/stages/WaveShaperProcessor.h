/// The wave-shaping stage of the composite effects: one `WaveShaper` for each group of channels.
/// It has no latency, and its envelopes outlast a reset as long as they are finite.
#pragma once

#include "dsp/shapers/WaveShaper.h"
#include "effects/brontavox/stages/DelayChangeListener.h"
#include "framework/ZelvoPluginProcessor.h"

#include <vector>

class WaveShaperProcessor final : public ZelvoPluginProcessor {
public:
    enum ParamIndex { kSelectedPreset, kSelectedPresetPath, kIsEnabled };

    WaveShaperProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int blockCount);

    /// Not owned.
    DelayChangeListener* delayChangeListener = nullptr;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void declareParams() override;
    void activeStateChanged() override;

private:
    std::vector<WaveShaper> shapers_;
    int channelsPerShaper_ = 0;

    // Kept for the tuning tools.
    int selectedPreset_ = 0;
    juce::String selectedPresetPath_;
};
