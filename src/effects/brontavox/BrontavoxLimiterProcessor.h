/// A limiter followed by a soft clipper. It protects the loudspeaker, so it follows only its own switch:
/// neither the instance's enable nor the volume reaches it.
#pragma once

#include "effects/brontavox/CompositeProcessor.h"
#include "effects/brontavox/stages/DynamicsProcessor.h"
#include "effects/brontavox/stages/SoftClipperProcessor.h"

class BrontavoxLimiterProcessor final : public CompositeProcessor<ZelvoPluginProcessor> {
public:
    explicit BrontavoxLimiterProcessor(IZelvoPluginProcessorAssets* assets);

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void paramChanged(int /*index*/, ChangeSource) override { updateLatency(); }
    void endParamsUpdate() override { updateLatency(); }
    void activeStateChanged() override { updateLatency(); }

private:
    static constexpr int kSideChainBlockSize = 8;

    void updateLatency() { setLatencySamples(isEnabled() ? sumStageLatencies() : 0); }

    DynamicsProcessor limiter_;
    SoftClipperProcessor softClipper_;
};
