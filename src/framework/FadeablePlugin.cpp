#include "framework/FadeablePlugin.h"

#include <algorithm>

void FadeablePlugin::prepareToPlay(double, int maxBlockLength) {
    bypassed_.setSize(std::max(getTotalNumInputChannels(), getTotalNumOutputChannels()), maxBlockLength);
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
    bypassed_.makeCopyOf(buffer, true);
    processActive(buffer, midi);
    processBlockBypassed(bypassed_, midi);

    if (blocksToHold_ > 0) {
        --blocksToHold_;
        buffer.makeCopyOf(bypassed_, true);
    } else if (!fade_.applyFadeRamp(buffer, &bypassed_)) {
        clearActiveStateChanged();
    }
}
