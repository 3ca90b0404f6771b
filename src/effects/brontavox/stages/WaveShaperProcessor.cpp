/*
 * Divides the input channels among a fixed set of wave shapers and runs each on its own group
 * while the stage is active. prepareToPlay settles the group size that processBlock relies on.
 */
#include "effects/brontavox/stages/WaveShaperProcessor.h"

#include "effects/brontavox/stages/ChannelGroups.h"

WaveShaperProcessor::WaveShaperProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int blockCount)
    : ZelvoPluginProcessor(assets, "WaveShaper", 0, 2),
      shapers_(static_cast<size_t>(std::max(blockCount, 0))) {
    if (buildIndex)
        buildParameterIndex();
}

void WaveShaperProcessor::declareParams() {
    addIntParam(kSelectedPreset, "selectedPreset", selectedPreset_, 0, 1000);
    addStringParam(kSelectedPresetPath, "selectedPresetPath", selectedPresetPath_, {.hostVisible = false});
    addBoolParam(kIsEnabled, "isEnabled", enabled_);
    for (WaveShaper& shaper : shapers_)
        addGroup(getNumGroups(), shaper);
}

void WaveShaperProcessor::prepareToPlay(double sampleRate, int samplesPerBlock) {
    // Comes before the loop because each shaper is prepared for this many channels: 6 inputs and 3
    // shapers give 2. Without shapers the divisor is 1.
    channelsPerShaper_ = getTotalNumInputChannels() / std::max(static_cast<int>(shapers_.size()), 1);
    for (WaveShaper& shaper : shapers_)
        shaper.prepare(sampleRate, samplesPerBlock, channelsPerShaper_);
}

void WaveShaperProcessor::reset() {
    for (WaveShaper& shaper : shapers_)
        shaper.recover();
}

void WaveShaperProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    if (isActive())
        zelvo::processChannelGroups(shapers_, channelsPerShaper_, buffer);
}

void WaveShaperProcessor::activeStateChanged() {
    // The latency is 0 in either state; the call lets the listener know that the stage went on or
    // off.
    if (delayChangeListener != nullptr)
        delayChangeListener->delayChanged(this, 0);
}
