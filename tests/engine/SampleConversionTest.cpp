/*
 * Checks the two directions of sample conversion, between host memory or a JUCE buffer and the
 * engine's float buffers. Small tables pin the exact values written, added or refused, while noise
 * sent in and back out shows that offsets, channels and averaging line up. HostAudio stands in for
 * host memory and is set and read by channel and frame, so the same checks serve interleaved and
 * planar layouts. Both functions return 0 on success and 1 on refusal, and take the destination's
 * start frame before the source's, so the offsets swap places between reading and writing.
 */
#include "engine/SampleConversion.h"

#include "tests/support/HostAudio.h"
#include "tests/support/Signals.h"
#include "zelvo/zelvo.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>

namespace {

using namespace zelvo::test;
using Buffer = juce::AudioBuffer<float>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The buffer's constructor leaves its samples undefined, so tests that look for untouched frames
// need this known value in each channel.
Buffer filled(int channels, int frames, float value) {
    Buffer buffer(channels, frames);
    for (int channel = 0; channel < channels; ++channel)
        std::fill_n(buffer.getWritePointer(channel), frames, value);
    return buffer;
}

// The 65536 values fill 32768 frames of two interleaved channels, and both directions must use the
// same scale for the vectors to match exactly.
TEST(SampleConversion, EverySixteenBitValueSurvivesTheRoundTrip) {
    std::vector<int16_t> values(65536);
    std::iota(values.begin(), values.end(), int16_t{-32768});
    std::vector<int16_t> back(values.size());
    Buffer buffer(2, 32768);
    ASSERT_EQ(convertFromSampleFormat(buffer, 1, values.data(), 32768, 0, 0, 2, false), 0);
    ASSERT_EQ(convertToSampleFormat(buffer, 1, back.data(), 32768, 0, 0, 2, false), 0);
    EXPECT_EQ(back, values);
    // Frame 24576 of channel 0 is the interleaved value 49152, that is -32768 + 49152 = 16384, and
    // 16384 / 32768 is 0.5. This catches a wrong scale that both directions share, which the round
    // trip alone would hide.
    EXPECT_EQ(buffer.getSample(0, 24576), 0.5f);
}

// Each row is written as a whole buffer of one repeated sample, so a frame handled differently
// from its neighbours shows up at its own index.
TEST(SampleConversion, WritesLimitsTiesAndNaNAlikeInVectorsAndTails) {
    constexpr int kAdd = ZELVO_FORMAT_ADD;
    // The rows pin how each format rounds as well as where it stops. Format 1 cuts toward zero:
    // -0.99999 × 32768 is about -32767.7 and becomes -32767. For 0.25, 0.25 × 8388607 is
    // 2097151.75, which is expected as 2097151 in format 5 but 2097152 in format 6. Formats 2 and
    // 3 stop at 2147483520, the largest float below 2^31.
    const struct {
        int format;
        float sample;
        double expected;
        // What the host holds before the write. The 7 in the NaN rows proves that a zero is really
        // written and the old value not just left there. In the adding rows it is the other
        // summand: 0.5 in format 1 is 16384, and with -4 gives 16380. Sums are limited too, except
        // that format 5 is expected to reach 16777214, twice 8388607.
        double existing = 0;
    } cases[] = {
        {1, 1.0f, 32767},
        {1, -1.0f, -32768},
        {1, 1.5f, 32767},
        {1, -0.99999f, -32767},
        {1, -kInfinity, -32768},
        {1, kNaN, 0, 7},
        {2, 1.0f, 2147483520},
        {2, -1.0f, -2147483520},
        {3, kInfinity, 2147483520},
        {3, -3.0f, -2147483520},
        {2, kNaN, 0, 7},
        {4, 3.5f, 3.5},
        {5, 0.99999988f, 8388606},
        {5, 2.0f, 8388607},
        {5, -2.0f, -8388607},
        {5, 0.25f, 2097151},
        {5, kNaN, 0, 7},
        {6, 0.5f, 4194304},
        {6, -0.5f, -4194304},
        {6, 0.25f, 2097152},
        {6, kInfinity, 8388607},
        {6, -1.5f, -8388607},
        {6, kNaN, 0, 7},
        {kAdd + 1, 0.5f, 32767, 30000},
        {kAdd + 1, -0.5f, -32768, -30000},
        {kAdd + 1, 0.5f, 16380, -4},
        {kAdd + 2, 1.0f, 2147483647, 1000},
        {kAdd + 3, -1.0f, -2147483648.0, -1000},
        {kAdd + 4, 1.0f, 3.0, 2.0},
        // Sums of floats stay audio, as sums of integers stay within their range.
        {kAdd + 4, 0x1.8p49f, 0x1.fffffep49, 0x1.8p49},
        {kAdd + 4, -0x1.8p49f, -0x1.fffffep49, -0x1.8p49},
        {kAdd + 4, 1.0f, -0x1.fffffep49, -kInfinity},
        {kAdd + 4, 1.0f, 0, kNaN},
        {kAdd + 5, 1.0f, 16777214, 8388607},
        {kAdd + 6, 0.5f, 8388607, 8000000},
        {kAdd + 6, -0.5f, -8388608, -8000000},
    };
    // An odd count, so that groups of 2, 4, 8 or 16 frames leave a remainder to be converted apart
    // from them.
    constexpr int kFrames = 19;
    for (const auto& [encoding, sample, expected, existing] : cases)
        for (const int format : {encoding, encoding + ZELVO_FORMAT_PLANAR}) {
            HostAudio host(format, 2, kFrames);
            // Sample i belongs to channel i % 2 and frame i / 2, whichever layout the host memory
            // has.
            for (int i = 0; i < 2 * kFrames; ++i)
                host.set(i % 2, i / 2, existing);
            ASSERT_EQ(convertToSampleFormat(filled(2, kFrames, sample), format, host.data(), kFrames, 0, 0, 2,
                                            false),
                      0);
            for (int i = 0; i < 2 * kFrames; ++i)
                ASSERT_EQ(host.get(i % 2, i / 2), expected) << "format " << format << ", sample " << sample;
        }
}

// Pairs a format code with the host value that corresponds to 1.0 in the engine; checkLayout
// multiplies by it to fill the host and divides by it to compare.
struct Encoding {
    int code;
    double fullScale;
};
constexpr Encoding kEncodings[] = {{1, 0x1p15}, {2, 0x1p31}, {3, 0x1p31},
                                   {4, 1.0},    {5, 0x1p23}, {6, 8388607.0}};

/// Moves noise in and out again with offsets on both sides, over more frames than one tile holds.
void checkLayout(int format, double fullScale, int channels, bool mono) {
    SCOPED_TRACE(testing::Message() << "format " << format << ", " << channels << " channels, mono " << mono);
    // Like 19 above, 531 is no multiple of a power of two, so the last frames are a partial group
    // here as well.
    constexpr int kFrames = 531;
    constexpr int kHostStart = 3;
    constexpr int kEngineStart = 5;
    // The moved ranges are frames 3 to 533 in the host and 5 to 535 in the engine. A length of 539
    // leaves frames on both sides of each, which the checks for stray writes need.
    constexpr int kLength = kFrames + 8;
    HostAudio input(format, channels, kLength);
    const Signal values = noise(static_cast<size_t>(channels) * kLength);
    for (int i = 0; i < channels * kLength; ++i)
        input.set(i % channels, i / channels, values[i] * fullScale);

    // The 9 marks frames that the conversion must not touch. With mono the engine has a single
    // channel, which takes the average and later feeds each host channel.
    Buffer engine = filled(mono ? 1 : channels, kLength, 9.0f);
    HostAudio output(format, channels, kLength);
    ASSERT_EQ(convertFromSampleFormat(engine, format, input.data(), kFrames, kEngineStart, kHostStart,
                                      channels, mono),
              0);
    // Writes back what was just read, so the write error below is measured against the engine's
    // sample and does not include the read error.
    ASSERT_EQ(convertToSampleFormat(engine, format, output.data(), kFrames, kHostStart, kEngineStart,
                                    channels, mono),
              0);

    double readError = 0;
    double writeError = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Computed in double from the host's own stored values, so the rounding done when filling
        // the host does not count as a conversion error.
        double average = 0;
        for (int channel = 0; channel < channels; ++channel)
            average += input.get(channel, kHostStart + frame) / channels;
        for (int channel = 0; channel < channels; ++channel) {
            const double expected = (mono ? average : input.get(channel, kHostStart + frame)) / fullScale;
            const double read = engine.getSample(mono ? 0 : channel, kEngineStart + frame);
            readError = std::max(readError, std::abs(read - expected));
            writeError =
                std::max(writeError, std::abs(output.get(channel, kHostStart + frame) / fullScale - read));
        }
    }
    // Without averaging the bound lies just above 2^-24, about 5.96e-8; an average goes through
    // several rounded float operations and gets more room.
    EXPECT_LT(readError, mono ? 2e-7 : 6.1e-8);
    // Cutting toward zero loses less than one step, which is 2^-15 in format 1. Format 5 is
    // written by 8388607 but compared by 2^23, so the cut and the scale together can cost nearly
    // two steps of 2^-23, hence 2^-22.
    EXPECT_LT(writeError, fullScale == 0x1p15 ? 0x1p-15 : 0x1p-22);
    // The frames just before and just after the moved range: the engine must still hold its 9
    // there, and the output the zero it started with.
    for (const int outside : {-1, kFrames}) {
        EXPECT_EQ(engine.getSample(0, kEngineStart + outside), 9.0f);
        EXPECT_EQ(output.get(channels - 1, kHostStart + outside), 0.0);
    }

    // Looking at the samples on the way changes none of them.
    Buffer looked = filled(mono ? 1 : channels, kLength, 9.0f);
    bool allSane = true;
    ASSERT_EQ(convertFromSampleFormat(looked, format, input.data(), kFrames, kEngineStart, kHostStart,
                                      channels, mono, &allSane),
              0);
    EXPECT_TRUE(allSane);
    // Compares the full length, margins included, and exactly, so asking for the verdict may not
    // change even the last bit.
    for (int channel = 0; channel < engine.getNumChannels(); ++channel)
        EXPECT_EQ(Signal(looked.getReadPointer(channel), looked.getReadPointer(channel) + kLength),
                  Signal(engine.getReadPointer(channel), engine.getReadPointer(channel) + kLength));
}

// Six encodings, two layouts, three channel counts and mono on or off make 72 runs.
TEST(SampleConversion, EveryLayoutKeepsChannelsAndFramesInPlace) {
    for (const auto [code, fullScale] : kEncodings)
        for (const int format : {code, code + ZELVO_FORMAT_PLANAR})
            for (const int channels : {1, 2, 6})
                for (const bool mono : {false, true})
                    checkLayout(format, fullScale, channels, mono);
}

// The steps build on each other: the first two reads fill engine frames 3 and 1, which the two
// writes after them send back.
TEST(SampleConversion, JuceBuffersAreCopiedAveragedAndAdded) {
    Buffer host = filled(3, 4, 0.0f);
    host.setSample(1, 2, 0.75f);
    Buffer engine = filled(2, 4, 9.0f);

    ASSERT_EQ(convertFromSampleFormat(engine, 1000, &host, 1, 3, 2, 2, false), 0);
    EXPECT_EQ(engine.getSample(1, 3), 0.75f);
    // Host frame 2 holds 0, 0.75 and 0, so the average is 0.25. Over the two channels asked for it
    // would be 0.375.
    ASSERT_EQ(convertFromSampleFormat(engine, 1000, &host, 1, 1, 2, 2, true), 0);
    EXPECT_EQ(engine.getSample(0, 1), 0.25f) << "all three of the buffer's channels count";

    // Engine frame 1 holds 0.25 in channel 0, and mono adds it to each host channel: 0.75 + 0.25 =
    // 1.0 and 0 + 0.25 = 0.25.
    ASSERT_EQ(convertToSampleFormat(engine, 1000 + ZELVO_FORMAT_ADD, &host, 1, 2, 1, 3, true), 0);
    EXPECT_EQ(host.getSample(1, 2), 1.0f);
    EXPECT_EQ(host.getSample(2, 2), 0.25f);
    // Without the add flag the 1.0 left by the sum is replaced by engine frame 3, which still
    // holds 0.75.
    ASSERT_EQ(convertToSampleFormat(engine, 1000, &host, 1, 2, 3, 2, false), 0);
    EXPECT_EQ(host.getSample(1, 2), 0.75f);

    // Each summand is 1.5 × 2^49, so the sum of 1.5 × 2^50 must be held at the largest float below
    // 2^50. A NaN already in the host becomes 0 and does not spread.
    engine.setSample(0, 0, 0x1.8p49f);
    host.setSample(0, 0, 0x1.8p49f);
    host.setSample(1, 0, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(convertToSampleFormat(engine, 1000 + ZELVO_FORMAT_ADD, &host, 1, 0, 0, 2, true), 0);
    EXPECT_EQ(host.getSample(0, 0), 0x1.fffffep49f) << "sums are limited as the float format's are";
    EXPECT_EQ(host.getSample(1, 0), 0.0f);
}

// Float addition depends on its order, so the test repeats the same operations and demands
// equality to the last bit.
TEST(SampleConversion, AveragedFloatsRoundAsTheyAreAddedOneChannelAfterAnother) {
    constexpr int kFrames = 37;
    for (const int format : {4, 4 + 4096})
        for (const int channels : {1, 2, 3}) {
            HostAudio host(format, channels, kFrames);
            const Signal values = noise(static_cast<size_t>(channels) * kFrames, 1.0, 7);
            for (int i = 0; i < channels * kFrames; ++i)
                host.set(i % channels, i / channels, values[i]);
            Buffer engine(1, kFrames + 2);
            ASSERT_EQ(convertFromSampleFormat(engine, format, host.data(), kFrames - 2, 2, 2, channels, true),
                      0);
            // Each channel is scaled before it is added. With three channels the share is a
            // rounded third, so dividing the finished sum instead could differ in the last bit.
            const float share = 1.0f / static_cast<float>(channels);
            for (int frame = 2; frame < kFrames; ++frame) {
                float sum = 0.0f;
                for (int channel = 0; channel < channels; ++channel)
                    sum += static_cast<float>(host.get(channel, frame)) * share;
                EXPECT_EQ(engine.getSample(0, frame), sum)
                    << format << ", " << channels << " channels, " << frame;
            }
        }
}

TEST(SampleConversion, TellsWhetherTheFloatsReadAreAudio) {
    constexpr int kFrames = 300;
    constexpr int kChannels = 2;
    struct Case {
        float sample;
        bool sane;
    };
    // The limit lies between 2^49, which still counts as audio, and 2^50, which does not.
    const Case cases[] = {
        {kNaN, false}, {-kInfinity, false}, {0x1p50f, false}, {-0x1p49f, true}, {0.5f, true}};
    for (const int format : {4, 4 + ZELVO_FORMAT_PLANAR, int{ZELVO_FORMAT_JUCE_BUFFER}})
        for (const bool mono : {false, true})
            for (const auto [sample, sane] : cases)
                for (const int frame : {0, 17, kFrames - 1}) {
                    SCOPED_TRACE(testing::Message() << "format " << format << ", mono " << mono << ", "
                                                    << sample << " at " << frame);
                    // A JUCE buffer is handed over as it is; the other formats are host memory of floats.
                    const bool juceBuffer = format == ZELVO_FORMAT_JUCE_BUFFER;
                    HostAudio host(juceBuffer ? 4 : format, kChannels, kFrames);
                    Buffer juceHost = filled(kChannels, kFrames, 0.25f);
                    for (int i = 0; i < kFrames; ++i)
                        host.set(0, i, 0.25);
                    host.set(1, frame, sample);
                    juceHost.setSample(1, frame, sample);
                    const void* source = juceBuffer ? static_cast<void*>(&juceHost) : host.data();
                    Buffer engine(kChannels, kFrames);
                    // Averaged, 2^50 is 2^49, which is audio.
                    bool allSane = true;
                    ASSERT_EQ(convertFromSampleFormat(engine, format, source, kFrames, 0, 0, kChannels, mono,
                                                      &allSane),
                              0);
                    // The verdict concerns the sample that reaches the engine: a finite 2^50
                    // averaged with 0.25 passes, while NaN and infinity survive the averaging and
                    // fail.
                    EXPECT_EQ(allSane, sane || (mono && std::isfinite(sample)));

                    // Callers can pass one flag through several conversions, since a sane read
                    // leaves an earlier false in place.
                    allSane = false;
                    ASSERT_EQ(convertFromSampleFormat(engine, format, source, kFrames, 0, 0, kChannels, mono,
                                                      &allSane),
                              0);
                    EXPECT_FALSE(allSane) << "a verdict is only ever cleared";
                }

    // No integer reads as a sample that is not audio, so none is looked at.
    for (const auto [code, fullScale] : kEncodings) {
        HostAudio host(code, 1, 4);
        // Integer formats get their negative full scale, for instance -32768 in format 1; the
        // float format gets a harmless 0.5.
        for (int frame = 0; frame < 4; ++frame)
            host.set(0, frame, fullScale == 1.0 ? 0.5 : -fullScale);
        Buffer engine(1, 4);
        bool allSane = true;
        ASSERT_EQ(convertFromSampleFormat(engine, code, host.data(), 4, 0, 0, 1, false, &allSane), 0);
        EXPECT_TRUE(allSane) << code;
    }
}

// The host pointer is null throughout, so a refusal has to come before any sample is read or
// written.
TEST(SampleConversion, RefusesUnknownFormatsAndSmallBuffers) {
    Buffer engine = filled(2, 4, 0.5f);
    for (const int format : {0, 7, -1, 4096, 4103, 1000 + 4096, 16385}) {
        EXPECT_EQ(convertFromSampleFormat(engine, format, nullptr, 4, 0, 0, 2, false), 1) << format;
        EXPECT_EQ(convertToSampleFormat(engine, format, nullptr, 4, 0, 0, 2, false), 1) << format;
    }
    EXPECT_EQ(convertFromSampleFormat(engine, 8193, nullptr, 4, 0, 0, 2, false), 1);
    // One channel more than the engine's two, then one frame more than its four.
    EXPECT_EQ(convertFromSampleFormat(engine, 1, nullptr, 4, 0, 0, 3, false), 1);
    EXPECT_EQ(convertToSampleFormat(engine, 1, nullptr, 5, 0, 0, 2, false), 1);
    // With no channels there is nothing to average: the call succeeds and the engine keeps its
    // 0.5.
    EXPECT_EQ(convertFromSampleFormat(engine, 1, nullptr, 4, 0, 0, 0, true), 0);
    EXPECT_EQ(engine.getSample(0, 0), 0.5f);
}

} // namespace
