/// Delays every channel by whole samples, then applies a gain and a polarity. A new delay takes effect at
/// once, without a fade. It is a processor of its own, and a stage that lines up the paths of others.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

class DelayProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter { kSamplesToDelay, kEnabled, kReportLatency, kGain, kInvertPhase };
    static constexpr int kMaxDelaySamples = 16384;

    DelayProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override;
    void paramChanged(int, ChangeSource) override { updateLatency(); }
    void endParamsUpdate() override { updateLatency(); }
    void activeStateChanged() override { updateLatency(); }
    bool isUtilityProcessor() const override { return true; }
    bool keepsRecursiveState() const override { return false; }

    void prepareToPlay(double, int maxBlockLength) override;
    void releaseResources() override { line_ = {}; }
    void reset() override { line_.clear(); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    void updateLatency();
    void delay(float* samples, int numSamples, float* line) const;

    int delaySamples_ = 0;
    bool reportsLatency_ = true;
    float gain_ = 1.0f;
    bool invertsPhase_ = false;

    /// Each channel begins with the samples that are still to be played.
    juce::AudioBuffer<float> line_;
};
