/*
 * Holds one block of audio in whichever sample format the stream names: a JUCE buffer, one
 * interleaved array, or an array for each channel. The constructor picks the form, and filling,
 * checking and copying follow it, while data gives the library the pointer that fits. Samples are
 * made as floats and converted by the library's own gain ramp.
 */
#include "fuzz/support/HostBuffer.h"

#include "fuzz/support/Require.h"
#include "fuzz/support/TestSignal.h"
#include "zelvo/zelvo.h"

#include <cmath>
#include <cstring>

namespace zelvo::fuzz {
namespace {

/// What no audio sample comes near, and what no float that is not audio stays under.
constexpr float kLargestAudio = 0x1p50f;

// Float takes the default of 4 bytes. The JUCE buffer never comes here, as the constructor returns
// before it asks.
size_t bytesPerSample(int encoding) {
    switch (encoding) {
    case ZELVO_FORMAT_INT16:
        return 2;
    case ZELVO_FORMAT_INT24_PACKED:
        return 3;
    default:
        return 4;
    }
}

bool isAudio(float sample) {
    return std::isfinite(sample) && std::abs(sample) < kLargestAudio;
}

} // namespace

HostBuffer::HostBuffer(int format, int numChannels, int numFrames)
    : encoding_(format & ~(ZELVO_FORMAT_PLANAR | ZELVO_FORMAT_ADD)),
      planar_((format & ZELVO_FORMAT_PLANAR) != 0), numChannels_(numChannels), numFrames_(numFrames) {
    if (encoding_ == ZELVO_FORMAT_JUCE_BUFFER) {
        audioBuffer_.emplace(numChannels, numFrames);
        audioBuffer_->clear();
        return;
    }
    // Two channels of 480 frames in 16 bits make one array of 2 * 2 * 480 = 1920 bytes
    // interleaved, or two arrays of 960 planar.
    const size_t frameBytes = bytesPerSample(encoding_) * static_cast<size_t>(planar_ ? 1 : numChannels);
    arrays_.resize(planar_ ? static_cast<size_t>(numChannels) : 1,
                   std::vector<std::byte>(frameBytes * static_cast<size_t>(numFrames)));
    // Taken once all arrays have their final size, because resizing them later would leave these
    // pointers dangling.
    for (auto& array : arrays_)
        pointers_.push_back(array.data());
}

void* HostBuffer::data() {
    if (audioBuffer_)
        return &*audioBuffer_;
    return planar_ ? static_cast<void*>(pointers_.data()) : pointers_.front();
}

void HostBuffer::fillWithTestSignal(float gain) {
    std::vector<std::vector<float>> signal(static_cast<size_t>(numChannels_),
                                           std::vector<float>(static_cast<size_t>(numFrames_)));
    std::vector<const float*> channels;
    for (auto& samples : signal) {
        // The number of channels done so far is the index of this one, counted from 0.
        fuzz::fillWithTestSignal(samples, channels.size());
        channels.push_back(samples.data());
    }
    // The add flag was dropped in the constructor, so the signal replaces what the buffer holds.
    const int format = planar_ ? encoding_ | ZELVO_FORMAT_PLANAR : encoding_;
    require(zelvort_apply_gain_ramp(nullptr, channels.data(), data(),
                                    ZELVO_FORMAT_FLOAT | ZELVO_FORMAT_PLANAR, format, numChannels_,
                                    numFrames_, gain, gain) == ZELVORT_DONE,
            "a gain ramp converts between valid formats");
}

void HostBuffer::requireAudio() const {
    if (audioBuffer_) {
        for (int channel = 0; channel < numChannels_; ++channel)
            for (const float sample : std::span(audioBuffer_->getReadPointer(channel), numFrames_))
                require(isAudio(sample), "the library puts out only audio");
        return;
    }
    // An integer sample cannot be infinite or NaN, so there is nothing to check.
    if (encoding_ != ZELVO_FORMAT_FLOAT)
        return;
    for (const auto& array : arrays_) {
        for (size_t at = 0; at < array.size(); at += sizeof(float)) {
            float sample = 0;
            // The array holds plain bytes; copying them out reads a float without breaking the
            // aliasing rules.
            std::memcpy(&sample, array.data() + at, sizeof sample);
            require(isAudio(sample), "the library puts out only audio");
        }
    }
}

std::string HostBuffer::bytes() const {
    std::string all;
    const auto append = [&all](const void* data, size_t size) {
        all.append(static_cast<const char*>(data), size);
    };
    // Just one of the two forms has content, so the result is either the JUCE channels in turn or
    // the arrays in turn.
    if (audioBuffer_)
        for (int channel = 0; channel < numChannels_; ++channel)
            append(audioBuffer_->getReadPointer(channel), sizeof(float) * static_cast<size_t>(numFrames_));
    for (const auto& array : arrays_)
        append(array.data(), array.size());
    return all;
}

} // namespace zelvo::fuzz
