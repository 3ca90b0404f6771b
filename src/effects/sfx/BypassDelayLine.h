/// What is heard in place of the SFX filters: the input, as late as they would make it, with 5.1 and 7.1
/// folded to stereo.
#pragma once

#include "dsp/dynamics/DelayBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

class BypassDelayLine {
public:
    BypassDelayLine(int maxChannels, int delaySamples);

    void clear() { lines_.clear(); }
    /// The buffer may have up to `maxChannels`, of which the first `numInputs` hold the stream.
    void process(juce::AudioBuffer<float>& buffer, int numInputs);

private:
    zelvo::DelayBank lines_;
};
