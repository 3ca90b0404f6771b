/// Host memory in any encoding of `ZelvoSampleFormat` and either layout, addressed by channel and frame.
#pragma once

#include "zelvo/zelvo.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zelvo::test {

class HostAudio {
public:
    /// Silent. The adding flag is ignored.
    HostAudio(int format, int channels, int frames)
        : encoding_(format % ZELVO_FORMAT_PLANAR), planar_((format & ZELVO_FORMAT_PLANAR) != 0),
          channels_(channels), frames_(frames), bytes_(width() * channels * frames) {
        // Filled for both layouts, but data() hands the array out only when planar.
        for (int channel = 0; channel < channels; ++channel)
            arrays_.push_back(at(channel, 0));
    }

    /// The value that reads as 1.0.
    double fullScale() const {
        switch (encoding_) {
        case ZELVO_FORMAT_INT16:
            return 0x1p15;
        case ZELVO_FORMAT_INT24_IN_32:
            return 0x1p23;
        // The packed format reaches 1.0 at its largest value, 2^23 - 1, one less than the 2^23 of
        // 24 bits in a 32-bit word.
        case ZELVO_FORMAT_INT24_PACKED:
            return 8388607.0;
        case ZELVO_FORMAT_FLOAT:
            return 1.0;
        default:
            return 0x1p31;
        }
    }

    void* data() { return planar_ ? static_cast<void*>(arrays_.data()) : bytes_.data(); }

    /// Stores a value as it is: a float, or an integer truncated.
    void set(int channel, int frame, double value) {
        // Both kinds become one 32-bit pattern, so a single copy serves every encoding. An integer
        // value must fit int32_t, which 2^31, the default full scale, does not.
        const auto word = encoding_ == ZELVO_FORMAT_FLOAT ? std::bit_cast<int32_t>(static_cast<float>(value))
                                                          : static_cast<int32_t>(value);
        // Copies the low bytes of the word, given a little-endian host: packed, -2 is stored as FE
        // FF FF.
        std::memcpy(at(channel, frame), &word, width());
    }

    double get(int channel, int frame) {
        int32_t word = 0;
        std::memcpy(&word, at(channel, frame), width());
        if (encoding_ == ZELVO_FORMAT_FLOAT)
            return std::bit_cast<float>(word);
        // Moves the sample's sign bit to the top and back to extend it: packed FE FF FF reads as
        // 0x00FFFFFE, becomes 0xFFFFFE00, then -2. Four-byte samples shift by 0.
        const auto unusedBits = 32 - 8 * width();
        return (word << unusedBits) >> unusedBits;
    }

private:
    size_t width() const {
        return encoding_ == ZELVO_FORMAT_INT16 ? 2 : encoding_ == ZELVO_FORMAT_INT24_PACKED ? 3 : 4;
    }
    uint8_t* at(int channel, int frame) {
        // With 2 channels of 4 packed frames, channel 1, frame 2 is sample 6 (byte 18) when planar
        // and sample 5 (byte 15) when interleaved.
        return &bytes_[width() * (planar_ ? channel * frames_ + frame : frame * channels_ + channel)];
    }

    // Must stay declared before bytes_, whose initialiser calls width() and so reads this.
    int encoding_;
    bool planar_;
    int channels_;
    int frames_;
    // Must keep its size after construction, since arrays_ points into it.
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t*> arrays_;
};

} // namespace zelvo::test
