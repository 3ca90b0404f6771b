/// Fades the whole signal in or out on request, linearly in decibels between -80 and 0 dB, and rests at
/// exact silence or unity. Neither the enable switches nor a reset affect it: a muted stream stays muted.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

#include <cstdint>

class FadePluginProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter { kFadeInOut, kFadeTime, kTriggerFade };

    FadePluginProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    static juce::String getTypeName() { return "FadePlugin"; }

    /// Both start from the gain reached. They are ignored before the processor is prepared, and for a time
    /// that is shorter than a sample or not finite.
    void doFadeIn(float milliseconds);
    void doFadeOut(float milliseconds);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource) override;
    bool keepsRecursiveState() const override { return false; }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    void startFade(double targetGain, float milliseconds);
    void applyFade(juce::AudioBuffer<float>& buffer, int numSteps);

    bool triggerFadesIn_ = false;
    float triggerTimeMs_ = 20.0f;
    bool trigger_ = false;

    // In single precision the factor of a long fade lies too close to 1 to reach its target.
    double gain_ = 1.0;
    double stepFactor_ = 1.0;
    std::int64_t remainingSteps_ = 0;
};
