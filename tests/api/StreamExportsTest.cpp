/*
 * Calls the exported C functions as a host would, mostly on a `TestHost` that runs one
 * `FakeProcessor`. The fake's hooks (`onPreset`, `onPrepare`, `onBlock`, `onReset`) run inside the
 * exported calls, so a test can count loads, throw, or start a second thread halfway through a
 * call. Results are judged by the returned code, by the text that `LogCapture` collects and, for
 * one stream, by the samples themselves. A block needs a prepared stream: before the first prepare
 * and after a release it is refused.
 */
#include "api/ZelvoObj.h"
#include "tests/api/FakeTuning.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <future>

namespace {

using namespace zelvo::test;

// Uses one format for both input and output, and a maximum of 16 frames, far fewer than the 1024
// that `processSilence` sends by default.
int prepare(const TestHost& host, int rate, int inputs, int preset = ZELVO_KEEP_PRESET,
            int format = ZELVO_FORMAT_INT16) {
    return Zelvo_prepareToPlay(host.handle(), rate, inputs, 16, format, format, preset);
}

// Works in place, with one buffer as input and output. Its 2048 samples hold 1024 frames of two
// int16 channels, so `frames` must not exceed that.
int processSilence(const TestHost& host, int frames = 1024) {
    std::vector<int16_t> samples(2048);
    return Zelvo_processBlock(host.handle(), samples.data(), samples.data(), frames);
}

TEST(StreamExports, OnlyGenuineHandlesPass) {
    const TestHost host(fakeTuning());
    // Has the same bytes and alignment as the real object, so that its address alone tells it
    // apart.
    alignas(ZelvoObj) std::byte copy[sizeof(ZelvoObj)];
    std::memcpy(copy, static_cast<const void*>(host.handle()), sizeof copy);

    const LogCapture log;
    int number = 0;
    float volume = 0;
    // The braced list makes the calls from left to right before the first result is compared, so
    // the later functions are called with a handle already passed to `Zelvo_destroy`.
    for (auto* handle : {static_cast<ZelvoObj*>(nullptr), reinterpret_cast<ZelvoObj*>(copy)})
        for (const int result :
             {Zelvo_destroy(handle), Zelvo_prepareToPlay(handle, 48000, 2, 1, 1, 1, -1),
              Zelvo_processBlock(handle, nullptr, nullptr, 1), Zelvo_reset(handle),
              Zelvo_releaseResources(handle), Zelvo_getLatency(handle, nullptr),
              Zelvo_getPresetIndexFromName(handle, "Main", &number), Zelvo_loadPreset(handle, 0),
              Zelvo_getLoadedPreset(handle, &number), Zelvo_setEnable(handle, 1),
              Zelvo_getEnable(handle, &number), Zelvo_setVolume(handle, 1), Zelvo_getVolume(handle, &volume),
              Zelvo_setParameter(handle, 1, 0), Zelvo_getStateInformationSize(handle, &number),
              Zelvo_getStateInformation(handle, &number, 4), Zelvo_setStateInformation(handle, &number, 4)})
            EXPECT_EQ(result, ZELVO_ERROR_INVALID_HANDLE);
    // A refused handle is reported by the return code alone.
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(Zelvo_startDataDump(nullptr), ZELVO_ERROR_NOT_AVAILABLE);
}

TEST(StreamExports, PrepareRefusesWhatTheConfigurationOrTheEngineLacks) {
    // The index given to `Zelvo_create` follows the order here: 0 is "a", 1 is "b", 2 is "c".
    // Being listed is not enough: "a" names 32000 Hz and 0 and 65 inputs, yet the rows below
    // expect these to be refused, while 64 inputs pass.
    loadConfigurations(R"(
        <Configuration name="a" fs="32000,48000" numInputChannels="0,2,64,65"><Processors/></Configuration>
        <Configuration name="b" numOutputChannels="0"><Processors/></Configuration>
        <Configuration name="c" numOutputChannels="65"><Processors/></Configuration>)");
    const struct {
        int configuration, rate, inputs, preset, expected;
    } cases[] = {{0, 48000, 64, -1, 0}, {0, 32000, 2, -1, 2},  {0, 44100, 2, -1, 2}, {0, 48000, 1, -1, 2},
                 {0, 48000, 0, -1, 2},  {0, 48000, 65, -1, 2}, {0, 48000, 2, 0, 2},  {0, 48000, 2, -2, 2},
                 {1, 48000, 2, -1, 2},  {2, 48000, 2, -1, 2}};
    for (const auto& [configuration, rate, inputs, preset, expected] : cases) {
        // Each row gets an instance of its own, so a refused prepare cannot affect the next row.
        ZelvoObj* handle = nullptr;
        ASSERT_EQ(Zelvo_create(&handle, configuration), ZELVO_OK);
        EXPECT_EQ(Zelvo_prepareToPlay(handle, rate, inputs, 1, 1, 1, preset), expected)
            << configuration << ", " << rate << ", " << inputs << ", " << preset;
        // An instance whose prepare was refused can still be destroyed.
        EXPECT_EQ(Zelvo_destroy(handle), ZELVO_OK);
    }
}

TEST(StreamExports, PrepareLoadsAPresetOnlyWhenItIsAnother) {
    const TestHost host(fakeTuning());
    int loads = 0;
    // Set once the host exists, so a load during its construction is not counted.
    host.processor<FakeProcessor>().onPreset = [&] { ++loads; };
    const LogCapture log;
    for (const int preset : {0, 1, 1, -1})
        EXPECT_EQ(prepare(host, 48000, 2, preset), ZELVO_OK);
    // Preset 0 is loaded already, the first 1 loads, the second 1 is no change, and -1 keeps what
    // is there.
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(log.contains(kLogInfo, "Prepared with conf: 'Test' \n preset: 'Other' \n samplerate: 48000 \n"
                                       " nChannelsIn: 2 \n maxFrames: 16 \n inFmt/outFmt: 1/1"));
}

struct Stream {
    int rate, channels, format;
};

// Takes every format but int16 as float, so it suits just the two formats used below.
size_t sampleSize(int format) {
    return format == ZELVO_FORMAT_INT16 ? sizeof(int16_t) : sizeof(float);
}

/// Interleaved samples of these values in 1/32768, in exactly as many bytes as the format takes, so that
/// any access beyond them is out of bounds.
std::vector<std::byte> encode(const std::vector<int>& values, int format) {
    std::vector<std::byte> bytes(values.size() * sampleSize(format));
    for (size_t i = 0; i < values.size(); ++i) {
        const auto whole = static_cast<int16_t>(values[i]);
        const float fraction = static_cast<float>(values[i]) / 32768.0f;
        // The cast to `const void*` gives both branches one type; the size then picks two bytes of
        // the integer or four of the float.
        std::memcpy(&bytes[i * sampleSize(format)],
                    format == ZELVO_FORMAT_INT16 ? static_cast<const void*>(&whole) : &fraction,
                    sampleSize(format));
    }
    return bytes;
}

std::vector<int> decode(const std::vector<std::byte>& bytes, int format) {
    std::vector<int> values(bytes.size() / sampleSize(format));
    for (size_t i = 0; i < values.size(); ++i) {
        int16_t whole = 0;
        float fraction = 0;
        std::memcpy(format == ZELVO_FORMAT_INT16 ? static_cast<void*>(&whole) : &fraction,
                    &bytes[i * sampleSize(format)], sampleSize(format));
        // Rounding to the nearest step absorbs a float error of less than half of 1/32768.
        values[i] = format == ZELVO_FORMAT_INT16 ? whole : static_cast<int>(std::lround(fraction * 32768.0f));
    }
    return values;
}

/// Only the preset fails: the host plays on with buffers of the stream that it asked for.
TEST(StreamExports, APrepareWhosePresetIsRefusedStillPreparesTheStream) {
    // The two differ in rate, channels and format, and the loop goes both ways, so that buffers
    // must grow as well as shrink.
    const Stream narrow{44100, 1, ZELVO_FORMAT_INT16};
    const Stream wide{48000, 2, ZELVO_FORMAT_FLOAT};
    constexpr int kBlock = TestHost::kEngineBlock;
    for (const auto& [before, after] : {std::pair{narrow, wide}, std::pair{wide, narrow}}) {
        SCOPED_TRACE(after.channels);
        const TestHost host(fakeTuning());
        auto& processor = host.processor<FakeProcessor>();
        ASSERT_EQ(Zelvo_prepareToPlay(host.handle(), before.rate, before.channels, kBlock, before.format,
                                      before.format, 0),
                  ZELVO_OK);
        // Set after the first prepare, so that the second one fails, when it loads preset 1.
        processor.onPreset = throwBroken;
        const LogCapture log;
        EXPECT_EQ(Zelvo_prepareToPlay(host.handle(), after.rate, after.channels, kBlock, after.format,
                                      after.format, 1),
                  ZELVO_ERROR_FAILED);
        EXPECT_TRUE(log.contains(kLogError, "broken"));
        const std::string stream = " samplerate: " + std::to_string(after.rate) +
                                   " \n nChannelsIn: " + std::to_string(after.channels) +
                                   " \n maxFrames: 1024";
        // The log pairs the preset that stayed loaded with the new stream.
        EXPECT_TRUE(log.contains(kLogInfo, "preset: 'Main' \n" + stream));
        EXPECT_EQ(processor.getSampleRate(), after.rate);
        EXPECT_EQ(processor.getTotalNumInputChannels(), after.channels);

        // The fake passes its input on, one engine block late, to both output channels of the configuration;
        // a single input channel leaves the second silent.
        std::vector<int> input;
        // Starts as one block of silence for two output channels, 2048 zeros, which is the delay.
        std::vector<int> expected(size_t{2} * kBlock);
        for (int frame = 0; frame < 2 * kBlock; ++frame) {
            // Runs from 1 to 1000 and so is never silence. As 1000 does not divide the block of
            // 1024, a shift by a block shows: frame 0 is 1, frame 1024 is 25.
            const int value = 1 + frame % 1000;
            input.push_back(value);
            if (after.channels == 2)
                input.push_back(-value);
            // The second block of input is still inside the delay when the call ends.
            if (frame < kBlock)
                expected.insert(expected.end(), {value, after.channels == 2 ? -value : 0});
        }
        const std::vector<std::byte> source = encode(input, after.format);
        std::vector<std::byte> output(expected.size() * sampleSize(after.format));
        // Sends twice the prepared maximum of frames in one call.
        ASSERT_EQ(Zelvo_processBlock(host.handle(), source.data(), output.data(), 2 * kBlock), ZELVO_OK);
        EXPECT_EQ(decode(output, after.format), expected);
    }
}

TEST(StreamExports, ProcessSaysWhyItCannot) {
    const TestHost host(fakeTuning());
    EXPECT_EQ(processSilence(host), ZELVO_ERROR_NOT_AVAILABLE);
    ASSERT_EQ(prepare(host, 48000, 2), ZELVO_OK);
    EXPECT_EQ(processSilence(host), ZELVO_OK);
    EXPECT_EQ(processSilence(host, 0), ZELVO_OK);
    EXPECT_EQ(processSilence(host, -1), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(Zelvo_processBlock(host.handle(), nullptr, nullptr, 1), ZELVO_ERROR_PARAMETER);
    // Prepare accepts format 7; it is the block that fails.
    ASSERT_EQ(prepare(host, 48000, 2, -1, 7), ZELVO_OK);
    EXPECT_EQ(processSilence(host), ZELVO_ERROR_FAILED);
    ASSERT_EQ(Zelvo_releaseResources(host.handle()), ZELVO_OK);
    EXPECT_EQ(processSilence(host), ZELVO_ERROR_NOT_AVAILABLE);
}

TEST(StreamExports, ExceptionsAreLoggedAndTheInstanceStaysUsable) {
    const TestHost host(fakeTuning());
    ASSERT_EQ(prepare(host, 48000, 2), ZELVO_OK);
    auto& processor = host.processor<FakeProcessor>();
    const std::string address = juce::String::formatted("(%p)", host.handle()).toStdString();
    const LogCapture log;

    processor.onBlock = [](auto&) { throwBroken(); };
    EXPECT_EQ(processSilence(host), ZELVO_ERROR_FAILED);
    EXPECT_TRUE(
        log.contains(kLogError, "Zelvo_processBlock" + address + ": Abnormal condition detected: broken"));

    // An int is no `std::exception` and carries no text, so the message ends without a reason.
    processor.onReset = [] { throw 1; };
    EXPECT_EQ(Zelvo_reset(host.handle()), ZELVO_ERROR_FAILED);
    EXPECT_TRUE(log.contains(kLogError, "Zelvo_reset" + address + ": Abnormal condition detected."));

    processor.onBlock = [](auto&) {};
    // Runs on another thread, because a lock still held by this one after the exceptions might let
    // its own thread through.
    EXPECT_EQ(std::async(std::launch::async, [&] { return processSilence(host); }).get(), ZELVO_OK);
}

TEST(StreamExportsThreaded, ABlockIsBusyDuringAPrepare) {
    const TestHost host(fakeTuning());
    host.processor<FakeProcessor>().onPrepare = [&] {
        // `get` waits inside the prepare, so the block has to return at once; if it waited for the
        // prepare, neither would finish.
        EXPECT_EQ(std::async(std::launch::async, [&] { return processSilence(host); }).get(),
                  ZELVO_ERROR_BUSY);
    };
    EXPECT_EQ(prepare(host, 48000, 2), ZELVO_OK);
}

TEST(StreamExportsThreaded, ABlockWaitsForAControl) {
    const TestHost host(fakeTuning());
    ASSERT_EQ(prepare(host, 48000, 2), ZELVO_OK);
    // Declared outside the hook because the destructor of a future from `std::async` waits for its
    // task. Inside the hook it would wait for a block that itself waits for the load. Declared
    // after `host`, it is also destroyed first.
    std::future<int> block;
    host.processor<FakeProcessor>().onPreset = [&] {
        block = std::async(std::launch::async, [&] { return processSilence(host); });
        // A timeout means that the block has not returned while the load is still running.
        EXPECT_EQ(block.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    };
    ASSERT_EQ(Zelvo_loadPreset(host.handle(), 1), ZELVO_OK);
    // Once the load has returned, the waiting block goes through and succeeds, rather than
    // reporting busy as during a prepare.
    EXPECT_EQ(block.get(), ZELVO_OK);
}

} // namespace
