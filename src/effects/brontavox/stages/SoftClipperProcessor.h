/// The clipping stage of the limiter: one `SoftClipper` for all channels, or one for each group of them.
/// Only its own "bypass" stops it; it clips while disabled and at any volume.
#pragma once

#include "dsp/shapers/SoftClipper.h"
#include "framework/ZelvoPluginProcessor.h"

#include <vector>

class SoftClipperProcessor final : public ZelvoPluginProcessor {
public:
    enum ParamIndex { kSelectedPreset, kBypass };

    /// Without `singleBlock` there are `channelCount` clippers.
    SoftClipperProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, bool singleBlock,
                         int channelCount);

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void declareParams() override;

private:
    std::vector<SoftClipper> clippers_;
    int channelsPerClipper_ = 0;
    bool bypass_ = false;
    /// Kept for the tuning tools.
    int selectedPreset_ = 1;
};
