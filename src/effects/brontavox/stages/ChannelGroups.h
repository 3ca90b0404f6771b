/// Shares a buffer's channels evenly among a stage's blocks; any left over pass untouched.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace zelvo {

/// Runs each block over the next `channelsPerBlock` channels, as far as the buffer has them.
template <class Blocks>
void processChannelGroups(Blocks& blocks, int channelsPerBlock, juce::AudioBuffer<float>& buffer) {
    float* const* const channels = buffer.getArrayOfWritePointers();
    int first = 0;
    for (auto& block : blocks) {
        const int count = std::min(channelsPerBlock, buffer.getNumChannels() - first);
        block.process(channels + first, buffer.getNumSamples(), count);
        first += count;
    }
}

} // namespace zelvo
