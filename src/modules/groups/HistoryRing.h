/// Carries audio from the audio thread to one reader on another thread, without a lock. The reader takes up
/// to `written - read` frames from position `read & mask` on, and then advances `read`.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace zdsp {

struct HistoryRing {
    /// `numFrames` is a power of two.
    HistoryRing(int numChannels, int numFrames);

    juce::AudioBuffer<float> samples;
    std::uint32_t mask;
    /// Frame counts since the start.
    std::atomic<std::uint32_t> written = 0;
    std::atomic<std::uint32_t> read = 0;
};

/// Never waits: a block that does not fit is dropped whole, and the result is false. `consume` is for a ring
/// without a reader, and discards as many frames as were written.
bool writeBlockToRing(HistoryRing& ring, const juce::AudioBuffer<float>& block, bool consume);

} // namespace zdsp
