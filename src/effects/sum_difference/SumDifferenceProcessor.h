/// Turns left and right into their sum and difference (mid and side); a second one turns them back.
/// Only a stereo stream is touched.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

class SumDifferenceProcessor : public ZelvoPluginProcessor {
public:
    SumDifferenceProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex);

    void declareParams() override {}
    bool isUtilityProcessor() const override { return true; }
    bool keepsRecursiveState() const override { return false; }
    const juce::String getParameterText(int) override { return {}; }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
};
