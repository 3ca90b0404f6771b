/// Makes a small loudspeaker louder and fuller: a high-pass, dynamics on the whole signal, a split into six
/// bands with dynamics of their own, and their sum. It crossfades when it is switched on or off.
#pragma once

#include "effects/brontavox/BandBuffer.h"
#include "effects/brontavox/CompositeProcessor.h"
#include "effects/brontavox/eq/BrontaEQProcessor.h"
#include "effects/brontavox/stages/BandsplitProcessor.h"
#include "effects/brontavox/stages/DynamicsProcessor.h"
#include "framework/FadeablePlugin.h"

class BrontavoxProcessor final : public CompositeProcessor<FadeablePlugin> {
public:
    explicit BrontavoxProcessor(IZelvoPluginProcessorAssets* assets);

    static juce::String getTypeName() { return "Brontavox"; }

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void processActive(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void paramChanged(int /*index*/, ChangeSource) override { updateLatency(); }
    void endParamsUpdate() override { updateLatency(); }
    void volumeLevelChanged() override;
    void updateLatency() override { setLatencySamples(isActive() ? sumStageLatencies() : 0); }

private:
    static constexpr int kNumBands = 6;
    static constexpr int kSideChainBlockSize = 32;

    BrontaEQProcessor highPass_;
    DynamicsProcessor fullBandDynamics_;
    BandsplitProcessor filterBank_;
    DynamicsProcessor multiBandDynamics_;
    zelvo::BandBuffer bands_;
};
