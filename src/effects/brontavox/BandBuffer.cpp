/*
 * Keeps the bands of a split side by side in one buffer, loads a signal into the first and adds
 * them up again. While the channel count is zero, as before `allocate` and after `release`, `fits`
 * refuses every block.
 */
#include "effects/brontavox/BandBuffer.h"

#include "zdsp/core/vector_math.h"

namespace zelvo {

void BandBuffer::allocate(int numBands, int channelsPerBand, int length) {
    channelsPerBand_ = channelsPerBand;
    samples_.setSize(numBands * channelsPerBand, length);
    samples_.clear();
}

bool BandBuffer::fits(const juce::AudioBuffer<float>& block) const {
    return channelsPerBand_ > 0 && block.getNumChannels() >= channelsPerBand_ &&
           block.getNumSamples() <= samples_.getNumSamples();
}

void BandBuffer::load(const float* const* channels, int numSamples) {
    for (int c = 0; c < channelsPerBand_; ++c)
        samples_.copyFrom(c, 0, channels[c], numSamples);
    for (int c = channelsPerBand_; c < samples_.getNumChannels(); ++c)
        samples_.clear(c, 0, samples_.getNumSamples());
}

void BandBuffer::sumInto(float* const* channels, int numSamples) {
    for (int c = 0; c < channelsPerBand_; ++c) {
        const float* sum = samples_.getReadPointer(c);
        // With five bands of two channels, output 0 adds channels 0, 2, 4, 6 and 8. After the
        // first addition the output itself holds the running sum.
        for (int next = c + channelsPerBand_; next < samples_.getNumChannels(); next += channelsPerBand_) {
            zdsp_vec_add(sum, samples_.getReadPointer(next), channels[c], numSamples);
            sum = channels[c];
        }
    }
}

} // namespace zelvo
