/// The second generation of Brontavox: a high-pass, gain control, five bands through two chained dynamics
/// stages, and their sum. The lowest band may first take a bass path at a quarter of the rate, where it is
/// split again, shaped and compressed, while the other bands wait for it. That path starts only at a prepare.
#pragma once

#include "dsp/resampler/FirResampler.h"
#include "effects/brontavox/BandBuffer.h"
#include "effects/brontavox/CompositeProcessor.h"
#include "effects/brontavox/eq/BrontaEQProcessor.h"
#include "effects/brontavox/stages/BandsplitProcessor.h"
#include "effects/brontavox/stages/DynamicsProcessor.h"
#include "effects/brontavox/stages/WaveShaperProcessor.h"
#include "effects/delay/DelayProcessor.h"

class Brontavox2Processor final : public CompositeProcessor<ZelvoPluginProcessor>,
                                  private DelayChangeListener {
public:
    static constexpr int kDisableBassProcessing = kNumCommonParams;

    explicit Brontavox2Processor(IZelvoPluginProcessorAssets* assets);

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void paramChanged(int /*index*/, ChangeSource) override { updateBassPath(); }
    void endParamsUpdate() override { updateBassPath(); }
    void activeStateChanged() override { updateLatency(); }
    void volumeLevelChanged() override;

private:
    static constexpr int kNumBands = 5;
    /// The last slot, which carries the first channel of the filter bank's file.
    static constexpr int kBassBand = kNumBands - 1;
    static constexpr int kNumBassBands = 4;
    static constexpr int kSubSampling = 4;
    static constexpr int kSideChainBlockSize = 64;
    static constexpr int kGainControlBlockSize = 1024;
    static constexpr float kLowestCrossoverHz = 5.0f;

    void addStages();
    void setInitialFilters();
    void declareOwnParams() override;

    bool bassPathRuns() const { return bassPathPrepared_ && !disableBassProcessing_; }
    void prepareBassPath(double sampleRate, int samplesPerBlock);
    void processBassPath(int numSamples);
    void updateBassPath();

    void delayChanged(ZelvoPluginProcessor* /*source*/, int /*latency*/) override {
        updateBassDelayCompensation();
    }
    void updateBassDelayCompensation();
    int bassFilterDelayAt(float frequencyHz);
    void updateLatency();

    BrontaEQProcessor inputHighPass_;
    DynamicsProcessor gainControl_;
    BandsplitProcessor highFilterBank_;
    BandsplitProcessor lowFilterBank_;
    WaveShaperProcessor bassShaper_;
    DynamicsProcessor bassDynamics_;
    BrontaEQProcessor bassHighPass_;
    DelayProcessor bassCompensation_;
    DynamicsProcessor firstDynamics_;
    DynamicsProcessor secondDynamics_;

    FirResampler resampler_;
    ChainBuffer chain_;

    bool disableBassProcessing_ = true;
    bool bassPathPrepared_ = false;

    zelvo::BandBuffer bands_;
    /// At the low rate.
    zelvo::BandBuffer bassBands_;
    /// A copy of the bands, which the chained stages turn into levels.
    juce::AudioBuffer<float> levels_;
};
