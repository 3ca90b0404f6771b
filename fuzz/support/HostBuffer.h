/// One block of audio laid out as a host hands it over in a sample format of zelvo.h, with room for exactly
/// its channels and frames, so that a read or write beyond them is caught.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::fuzz {

class HostBuffer {
public:
    /// Any flag for adding is left out of the layout. `format` must be one of the valid ones.
    HostBuffer(int format, int numChannels, int numFrames);
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    /// What the library is given.
    void* data();

    /// The test signal, scaled, converted into the format by the library's stateless gain ramp.
    void fillWithTestSignal(float gain);

    /// Every sample that a float format holds is audio: finite, and below 2^50 in magnitude. Integers
    /// are audio whatever they are, saturated ones too.
    void requireAudio() const;

    /// Every byte of every sample, for comparisons.
    std::string bytes() const;

private:
    int encoding_;
    bool planar_;
    int numChannels_;
    int numFrames_;
    /// One array a channel when planar, else one array.
    std::vector<std::vector<std::byte>> arrays_;
    std::vector<void*> pointers_;
    std::optional<juce::AudioBuffer<float>> audioBuffer_;
};

} // namespace zelvo::fuzz
