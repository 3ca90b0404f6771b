/*
 * Spreads the channels of each block over one or more soft clippers, whose parameters appear as
 * groups of this processor, and skips them all when bypassed.
 */
#include "effects/brontavox/stages/SoftClipperProcessor.h"

#include "effects/brontavox/stages/ChannelGroups.h"

SoftClipperProcessor::SoftClipperProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex,
                                           bool singleBlock, int channelCount)
    : ZelvoPluginProcessor(assets, "SoftClipPlugin", 0, 2),
      clippers_(static_cast<size_t>(singleBlock ? 1 : std::max(channelCount, 0))) {
    if (buildIndex)
        buildParameterIndex();
}

void SoftClipperProcessor::declareParams() {
    addIntParam(kSelectedPreset, "selectedPreset", selectedPreset_, 0, 1000);
    addBoolParam(kBypass, "bypass", bypass_);
    for (SoftClipper& clipper : clippers_)
        addGroup(getNumGroups(), clipper);
}

void SoftClipperProcessor::prepareToPlay(double /*sampleRate*/, int /*samplesPerBlock*/) {
    // A single clipper gets all the input channels, while 4 clippers on 8 channels get 2 each. An
    // empty `clippers_` counts as one here, to avoid a division by zero.
    channelsPerClipper_ = getTotalNumInputChannels() / std::max(static_cast<int>(clippers_.size()), 1);
}

void SoftClipperProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midi*/) {
    if (!bypass_)
        zelvo::processChannelGroups(clippers_, channelsPerClipper_, buffer);
}
