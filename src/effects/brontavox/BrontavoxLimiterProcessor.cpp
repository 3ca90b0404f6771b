/*
 * Runs each block in place through the two stages, in the order in which the constructor adds
 * them. Both are prepared for the same channels, at the full rate.
 */
#include "effects/brontavox/BrontavoxLimiterProcessor.h"

#include "effects/brontavox/StageSettings.h"

BrontavoxLimiterProcessor::BrontavoxLimiterProcessor(IZelvoPluginProcessorAssets* assets)
    : CompositeProcessor(assets, "BrontavoxLimiter"),
      limiter_(assets, false, 1, kSideChainBlockSize, false, false), softClipper_(assets, false, true, 1) {
    addStage(limiter_, "Limiter");
    addStage(softClipper_, "SoftClip");
    buildParameterIndex();
}

void BrontavoxLimiterProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    const int channels = getTotalNumInputChannels();
    const zelvo::StageClock clock{sampleRate, samplesPerBlock};
    clock.prepare(limiter_, channels, channels);
    clock.prepare(softClipper_, channels, channels);
    // Comes after both prepares, which may change what the stages report.
    updateLatency();
}

void BrontavoxLimiterProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    // When switched off, the block passes unchanged, matching the latency of 0 that
    // `updateLatency` then reports.
    if (isEnabled())
        runAllStages(buffer);
}
