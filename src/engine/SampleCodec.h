/// The host's sample encodings: runs of consecutive samples to and from float, whatever their channels.
/// Scaling is asymmetric on purpose, and hosts compare its results bit for bit. Runs on the audio thread.
#pragma once

#include <cstdint>

namespace zelvo {

struct SampleCodec {
    using Decoder = void (*)(const std::uint8_t* bytes, float* samples, int count, float scale);
    using Encoder = void (*)(const float* samples, std::uint8_t* bytes, int count);
    using CheckedDecoder = bool (*)(const std::uint8_t* bytes, float* samples, int count);

    int bytesPerSample;
    float fullScale; ///< The value that reads as 1.0.
    Decoder decode;  ///< Gives each value times `scale`.
    Encoder encode;
    Encoder add; ///< Adds to the values that are there.
    /// Where a value may be a sample that is not audio (`areSaneSamples`): decodes with a scale of 1, and
    /// tells whether every sample is sane. Null where every value is.
    CheckedDecoder decodeChecked = nullptr;

    /// The codec of a `ZelvoSampleFormat` without flags; null for any other number.
    static const SampleCodec* find(int encoding);
};

} // namespace zelvo
