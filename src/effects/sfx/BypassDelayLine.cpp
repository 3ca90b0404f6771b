/*
 * Delays every channel in place and then, for surround, mixes the delayed channels into the first
 * two.
 */
#include "effects/sfx/BypassDelayLine.h"

namespace {

/// The surround channels follow in pairs, left before right.
enum Channel { kLeft, kRight, kCentre, kLowFrequency, kFirstSurround };

bool isSurround(int numChannels) {
    return numChannels == 6 || numChannels == 8;
}

// Each side gains the low-frequency channel in full, and the centre and its own surrounds at half.
// With 8 inputs, left takes channels 4 and 6, right 5 and 7. The source channels are left as they
// are.
void foldToStereo(juce::AudioBuffer<float>& buffer, int numInputs) {
    const int numSamples = buffer.getNumSamples();
    for (const int side : {kLeft, kRight}) {
        buffer.addFrom(side, 0, buffer, kLowFrequency, 0, numSamples);
        buffer.addFrom(side, 0, buffer, kCentre, 0, numSamples, 0.5f);
        for (int surround = kFirstSurround + side; surround < numInputs; surround += 2)
            buffer.addFrom(side, 0, buffer, surround, 0, numSamples, 0.5f);
    }
}

} // namespace

BypassDelayLine::BypassDelayLine(int maxChannels, int delaySamples) {
    lines_.allocate(maxChannels, delaySamples);
    lines_.setDelay(delaySamples);
}

void BypassDelayLine::process(juce::AudioBuffer<float>& buffer, int numInputs) {
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel) {
        float* samples = buffer.getWritePointer(channel);
        lines_.process(channel, samples, samples, buffer.getNumSamples());
    }
    // Both counts must be surround: stereo input in a 6-channel buffer has nothing to fold.
    if (isSurround(buffer.getNumChannels()) && isSurround(numInputs))
        foldToStereo(buffer, numInputs);
}
