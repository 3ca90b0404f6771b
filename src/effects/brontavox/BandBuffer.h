/// One block of a signal in two or more bands: band b of channel c is channel b x (channels) + c.
/// Until the split, the whole signal lies in the first band. Only `allocate` allocates.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zelvo {

class BandBuffer {
public:
    void allocate(int numBands, int channelsPerBand, int length);
    void release() { *this = {}; }

    /// Whether `block` is no longer than the bands, and has a channel for each of theirs.
    bool fits(const juce::AudioBuffer<float>& block) const;

    juce::AudioBuffer<float>& samples() { return samples_; }
    float* const* band(int index) { return samples_.getArrayOfWritePointers() + index * channelsPerBand_; }

    /// Copies channels into the first band and silences the others, which a band split that is switched off
    /// or has no filters would leave as they were.
    void load(const float* const* channels, int numSamples);
    /// Writes the sum of the bands. `channels` may be the first band.
    void sumInto(float* const* channels, int numSamples);

private:
    juce::AudioBuffer<float> samples_;
    int channelsPerBand_ = 0;
};

} // namespace zelvo
