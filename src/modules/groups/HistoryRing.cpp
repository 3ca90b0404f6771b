#include "modules/groups/HistoryRing.h"

#include <algorithm>

namespace zdsp {

HistoryRing::HistoryRing(int numChannels, int numFrames)
    : samples(numChannels, numFrames), mask(static_cast<std::uint32_t>(numFrames - 1)) {
    for (int channel = 0; channel < numChannels; ++channel)
        std::fill_n(samples.getWritePointer(channel), numFrames, 0.0f);
}

bool writeBlockToRing(HistoryRing& ring, const juce::AudioBuffer<float>& block, bool consume) {
    const int capacity = ring.samples.getNumSamples();
    const int length = block.getNumSamples();
    const std::uint32_t written = ring.written;
    if (length > capacity - static_cast<int>(written - ring.read))
        return false;

    const auto start = static_cast<int>(written & ring.mask);
    const int beforeWrap = std::min(length, capacity - start);
    for (int channel = 0; channel < std::min(ring.samples.getNumChannels(), block.getNumChannels());
         ++channel) {
        const float* source = block.getReadPointer(channel);
        float* destination = ring.samples.getArrayOfWritePointers()[channel];
        std::copy_n(source, beforeWrap, destination + start);
        std::copy(source + beforeWrap, source + length, destination);
    }

    ring.written += static_cast<std::uint32_t>(length);
    if (consume)
        ring.read += static_cast<std::uint32_t>(length);
    return true;
}

} // namespace zdsp
