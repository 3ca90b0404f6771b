#include "framework/FadeablePlugin.h"

#include <algorithm>

void FadeablePlugin::prepareToPlay(double, int maxBlockLength) {
    bypassed_.setSize(getNumOwnChannels(), maxBlockLength);
}

void FadeablePlugin::activeStateChanged() {
    fade_.setSampleRate(getSampleRate());
    if (isActive()) {
        // During a fade-out the processing has not stopped, so it needs no time to settle.
        if (fade_.getState() == FadeRecord::State::steady)
            blocksToHold_ = kSettlingBlocks;
        fade_.fadeIn();
    } else if (blocksToHold_ > 0 || fade_.getLength() == 0) {
        // No processed sound has been heard, so there is none to fade out.
        blocksToHold_ = 0;
        fade_.stop();
        clearActiveStateChanged();
    } else {
        fade_.fadeOut();
    }
    updateLatency();
}

void FadeablePlugin::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    if (isActiveStateChanged())
        processTransition(buffer, midi);
    else if (isActive())
        processActive(buffer, midi);
    else
        processBlockBypassed(buffer, midi);
}

void FadeablePlugin::processTransition(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) {
    bypassed_.makeCopyOf(ownChannelsOf(buffer), true);
    processActive(buffer, midi);
    processBlockBypassed(bypassed_, midi);

    juce::AudioBuffer<float> processed = ownChannelsOf(buffer);
    if (blocksToHold_ > 0) {
        --blocksToHold_;
        processed.makeCopyOf(bypassed_, true);
    } else if (!fade_.applyFadeRamp(processed, &bypassed_)) {
        clearActiveStateChanged();
    }
}

/// The engine's block is as wide as the widest point of the chain. The effect leaves the further channels
/// alone, and the copy has no room for them.
juce::AudioBuffer<float> FadeablePlugin::ownChannelsOf(juce::AudioBuffer<float>& buffer) const {
    return {buffer.getArrayOfWritePointers(), std::min(getNumOwnChannels(), buffer.getNumChannels()),
            buffer.getNumSamples()};
}

int FadeablePlugin::getNumOwnChannels() const {
    return std::max(getTotalNumInputChannels(), getTotalNumOutputChannels());
}
