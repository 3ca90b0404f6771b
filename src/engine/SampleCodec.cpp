/*
 * Converts runs of samples between the host's encodings and float through a table of functions for
 * each encoding, which `SampleCodec::find` selects. Each integer encoding is a small struct that
 * reads, writes and quantises, and the shared templates build its decoder, encoder and adder from
 * that. Whole groups go through SIMD and the rest sample by sample; both ways have to give the
 * same bits, as the split depends on the length of a run.
 */
#include "engine/SampleCodec.h"

#include "support/SaneSamples.h"
#include "support/Simd.h"
#include "zelvo/zelvo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zelvo {
namespace {

using simd::Float4;
using simd::Int4;
using simd::kLanes;
using Bytes16 = xsimd::batch<std::uint8_t, simd::Arch>;

Int4 loadWords(const std::uint8_t* bytes) {
    return xsimd::bitwise_cast<Int4>(Bytes16::load_unaligned(bytes));
}

void storeWords(std::uint8_t* bytes, Int4 words) {
    xsimd::bitwise_cast<Bytes16>(words).store_unaligned(bytes);
}

/// Limits a sample to a range that contains 0, which is what NaN becomes.
float limit(float sample, float low, float high) {
    // NaN needs its own test, since `std::clamp` would pass it on and converting it to an integer
    // is undefined.
    return std::isnan(sample) ? 0.0f : std::clamp(sample, low, high);
}

Float4 limit(Float4 samples, float low, float high) {
    // Only NaN differs from itself, so this puts 0 in just those lanes.
    const Float4 numbers = xsimd::select(samples == samples, samples, Float4(0.0f));
    return xsimd::min(xsimd::max(numbers, Float4(low)), Float4(high));
}

// An integer encoding reads, writes and quantises one sample. Where it also has `decodeGroup` and
// `encodeGroup`, they do the same for `kGroup` samples at once.

template <class Word>
struct WholeWords {
    static constexpr int kBytes = sizeof(Word);
    // 64 bits wide, to be compared with the unlimited sum in `addIntegers`.
    static constexpr std::int64_t kMin = std::numeric_limits<Word>::min();
    static constexpr std::int64_t kMax = std::numeric_limits<Word>::max();

    static std::int32_t read(const std::uint8_t* bytes) {
        Word word = 0;
        // The host's bytes need not be aligned for `Word`, so they are copied instead of being
        // read through a cast pointer.
        std::memcpy(&word, bytes, kBytes);
        return word;
    }
    static void write(std::uint8_t* bytes, std::int32_t value) {
        const auto word = static_cast<Word>(value);
        std::memcpy(bytes, &word, kBytes);
    }
};

struct Int16 : WholeWords<std::int16_t> {
    static constexpr int kGroup = 2 * kLanes;
    static constexpr float kScale = 32768.0f;
    // The greatest sample whose scaled value still fits: 1.0 is written as 32767, while -1.0
    // becomes -32768.
    static constexpr float kCeiling = 32767.0f / kScale;

    static std::int32_t quantise(float sample) {
        // The cast cuts off towards zero, as `to_int` does in the vector version: a scaled value
        // of 1.6 becomes 1, and -1.6 becomes -1.
        return static_cast<std::int32_t>(limit(sample, -1.0f, kCeiling) * kScale);
    }
    static Int4 quantise(Float4 samples) { return xsimd::to_int(limit(samples, -1.0f, kCeiling) * kScale); }

    // A lane holds two samples: the even one in its lower half, the odd one in its upper half.
    static void decodeGroup(const std::uint8_t* bytes, float* samples, float scale) {
        const Int4 pairs = loadWords(bytes);
        // Shifting up and back down copies the sign of the lower half across the lane. A lane of
        // 0xffff0001 gives 1 for the even sample and -1 for the odd one.
        const Float4 even = xsimd::to_float((pairs << 16) >> 16) * scale;
        const Float4 odd = xsimd::to_float(pairs >> 16) * scale;
        simd::store(samples, simd::shuffle<0, 4, 1, 5>(even, odd));
        simd::store(samples + kLanes, simd::shuffle<2, 6, 3, 7>(even, odd));
    }
    static void encodeGroup(const float* samples, std::uint8_t* bytes) {
        const Float4 first = simd::load(samples);
        const Float4 second = simd::load(samples + kLanes);
        const Int4 even = quantise(simd::shuffle<0, 2, 4, 6>(first, second));
        const Int4 odd = quantise(simd::shuffle<1, 3, 5, 7>(first, second));
        // A negative even sample has all its upper bits set, so they are masked off before the odd
        // one goes there.
        storeWords(bytes, (even & Int4(0xffff)) | (odd << 16));
    }
};

/// 32-bit words in which 1.0 is written as `Peak`.
template <std::int32_t Peak>
struct Int32 : WholeWords<std::int32_t> {
    static constexpr int kGroup = kLanes;
    // `Peak` must be exact as a float and fit in the word, since a sample limited to 1.0 is
    // multiplied by it and cast without another check.
    static constexpr auto kScale = static_cast<float>(Peak);

    static std::int32_t quantise(float sample) {
        return static_cast<std::int32_t>(limit(sample, -1.0f, 1.0f) * kScale);
    }
    static void decodeGroup(const std::uint8_t* bytes, float* samples, float scale) {
        simd::store(samples, xsimd::to_float(loadWords(bytes)) * scale);
    }
    static void encodeGroup(const float* samples, std::uint8_t* bytes) {
        storeWords(bytes, xsimd::to_int(limit(simd::load(samples), -1.0f, 1.0f) * kScale));
    }
};

struct PackedInt24 {
    static constexpr int kBytes = 3;
    static constexpr std::int64_t kMin = -8388608;
    static constexpr std::int64_t kMax = 8388607;
    static constexpr auto kScale = static_cast<float>(kMax);

    static std::int32_t read(const std::uint8_t* bytes) {
        // Only the top byte carries the sign: ff ff ff reads as 255 + 65280 - 65536 = -1.
        return bytes[0] + 256 * bytes[1] + 65536 * static_cast<std::int8_t>(bytes[2]);
    }
    static void write(std::uint8_t* bytes, std::int32_t value) {
        for (int i = 0; i < kBytes; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    static std::int32_t quantise(float sample) {
        // Rounds to the nearest integer, unlike the other encodings, which cut off. The limit
        // comes after the scaling, so -1.0 is written as -8388607.
        return static_cast<std::int32_t>(std::lrint(limit(sample * kScale, -kScale, kScale)));
    }
};

// Lets the loops below compile for encodings without a group form, such as `PackedInt24`, which
// then go sample by sample.
template <class Encoding>
concept HasGroups = requires {
    Encoding::kGroup;
};

template <class Encoding>
void decodeIntegers(const std::uint8_t* bytes, float* samples, int count, float scale) {
    std::ptrdiff_t i = 0;
    // With groups of 8, a run of 10 is one group and two single samples.
    if constexpr (HasGroups<Encoding>)
        for (; i + Encoding::kGroup <= count; i += Encoding::kGroup)
            Encoding::decodeGroup(bytes + i * Encoding::kBytes, samples + i, scale);
    for (; i < count; ++i)
        samples[i] = static_cast<float>(Encoding::read(bytes + i * Encoding::kBytes)) * scale;
}

template <class Encoding>
void encodeIntegers(const float* samples, std::uint8_t* bytes, int count) {
    std::ptrdiff_t i = 0;
    if constexpr (HasGroups<Encoding>)
        for (; i + Encoding::kGroup <= count; i += Encoding::kGroup)
            Encoding::encodeGroup(samples + i, bytes + i * Encoding::kBytes);
    for (; i < count; ++i)
        Encoding::write(bytes + i * Encoding::kBytes, Encoding::quantise(samples[i]));
}

template <class Encoding>
void addIntegers(const float* samples, std::uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i, bytes += Encoding::kBytes) {
        // Summed in 64 bits, for two 32-bit values can exceed their type. In 16 bits, 30000 +
        // 10000 is limited to 32767 instead of wrapping to a negative value.
        const std::int64_t sum = std::int64_t{Encoding::read(bytes)} + Encoding::quantise(samples[i]);
        Encoding::write(bytes, static_cast<std::int32_t>(std::clamp(sum, Encoding::kMin, Encoding::kMax)));
    }
}

template <class Encoding>
constexpr SampleCodec integerCodec(float fullScale) {
    // The last entry is null because no integer reads as NaN, infinity or a sample too large for
    // audio.
    return {Encoding::kBytes,      fullScale, decodeIntegers<Encoding>, encodeIntegers<Encoding>,
            addIntegers<Encoding>, nullptr};
}

// The host's float arrays never overlap the engine's.

const float* asFloats(const std::uint8_t* bytes) {
    return reinterpret_cast<const float*>(bytes);
}

void decodeFloats(const std::uint8_t* bytes, float* samples, int count, float scale) {
    if (scale == 1.0f)
        copySamples(asFloats(bytes), samples, count);
    else
        simd::transform([scale](Float4 sample) { return sample * scale; }, samples, count, asFloats(bytes));
}

bool decodeCheckedFloats(const std::uint8_t* bytes, float* samples, int count) {
    return copySaneSamples(asFloats(bytes), samples, count);
}

void encodeFloats(const float* samples, std::uint8_t* bytes, int count) {
    copySamples(samples, reinterpret_cast<float*>(bytes), count);
}

/// The largest float below `kFirstMagnitudeNotAudio`, so that two samples of audio add up to audio.
constexpr float kLoudestSum = 0x1.fffffep49f;
static_assert(kLoudestSum < kFirstMagnitudeNotAudio);

void addFloats(const float* samples, std::uint8_t* bytes, int count) {
    auto* sums = reinterpret_cast<float*>(bytes);
    // `sums` is both input and output. The limit also turns a NaN sum into 0, so one bad value
    // does not stay in the host's mix.
    simd::transform([](Float4 sum, Float4 sample) { return limit(sum + sample, -kLoudestSum, kLoudestSum); },
                    sums, count, sums, samples);
}

constexpr std::int32_t kLargestFloatInInt32 = 2147483520;

constexpr SampleCodec kInt16 = integerCodec<Int16>(32768.0f);
constexpr SampleCodec kInt32 = integerCodec<Int32<kLargestFloatInInt32>>(2147483648.0f);
// Written with a peak of 8388607 but read against 8388608, so 1.0 comes back slightly smaller.
constexpr SampleCodec kInt24In32 = integerCodec<Int32<PackedInt24::kMax>>(8388608.0f);
// Read against 8388607, so 1.0 comes back exactly and the lowest value, -8388608, reads as just
// under -1.
constexpr SampleCodec kPackedInt24 = integerCodec<PackedInt24>(PackedInt24::kScale);
constexpr SampleCodec kFloat{sizeof(float), 1.0f, decodeFloats, encodeFloats, addFloats, decodeCheckedFloats};

} // namespace

// The pointer refers to a constant that lives as long as the program, and is the same at each
// call, so callers may keep it or compare it to recognise an encoding.
const SampleCodec* SampleCodec::find(int encoding) {
    switch (encoding) {
    case ZELVO_FORMAT_INT16:
        return &kInt16;
    case ZELVO_FORMAT_INT32:
    case ZELVO_FORMAT_Q31:
        return &kInt32;
    case ZELVO_FORMAT_FLOAT:
        return &kFloat;
    case ZELVO_FORMAT_INT24_IN_32:
        return &kInt24In32;
    case ZELVO_FORMAT_INT24_PACKED:
        return &kPackedInt24;
    default:
        return nullptr;
    }
}

} // namespace zelvo
