/// Prepares and runs a stage the way that a composite effect does.
#pragma once

#include "framework/ZelvoPluginProcessor.h"
#include "tests/support/Parameters.h"
#include "tests/support/Signals.h"

namespace zelvo::test {

inline constexpr int kStageBlock = 1024;

inline void prepareStage(ZelvoPluginProcessor& stage, int numChannels, double sampleRate = 48000.0) {
    stage.setPlayConfigDetails(numChannels, numChannels, sampleRate, kStageBlock);
    stage.prepareToPlay(sampleRate, kStageBlock);
}

/// Hands `process` one block after the other.
template <class Process>
Channels runBlocks(Channels channels, Process process) {
    for (size_t start = 0; start < channels[0].size(); start += kStageBlock) {
        juce::AudioBuffer<float> block(pointers(channels, start).data(), static_cast<int>(channels.size()),
                                       kStageBlock);
        process(block);
    }
    return channels;
}

inline Channels runStage(ZelvoPluginProcessor& stage, const Channels& channels) {
    juce::MidiBuffer midi;
    return runBlocks(channels, [&](juce::AudioBuffer<float>& block) { stage.processBlock(block, midi); });
}

} // namespace zelvo::test
