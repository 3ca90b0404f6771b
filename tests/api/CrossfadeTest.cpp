/*
 * Checks the crossfade between two instances, or between an instance and the dry input, and the
 * gain ramp with its format conversion. A fade has two parts of equal length: the old signal falls
 * to silence, then the new one rises from it. Each part takes 4096 frames here, or twice the
 * difference in reported latency where that is longer. The instances merely scale their input, and
 * their delay is filled beforehand, so the output can be computed exactly and compared frame by
 * frame.
 */
#include "engine/ProcessorChain.h"
#include "tests/api/FakeTuning.h"
#include "tests/support/AllocationCounter.h"

#include <gmock/gmock.h>

#include <climits>

namespace {

using namespace zelvo::test;
using testing::ElementsAre;

constexpr int kFloats = ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR;
// Fills the outputs beforehand, so that a frame left alone can be told from one written as
// silence.
constexpr float kUnwritten = 9.0f;

/// A prepared mono instance that applies a gain, with its delay already full of a constant 1.
TestHost gainInstance(float gain, int reportedLatency = 0, int outputChannels = 1) {
    TestHost host(fakeTuning(outputChannels));
    auto& processor = host.processor<FakeProcessor>();
    // The gain is captured by value because the callback outlives this function inside the
    // returned host.
    processor.onBlock = [gain](juce::AudioBuffer<float>& buffer) { buffer.applyGain(gain); };
    // This latency is only reported. The signal is still delayed by just the 1024 samples of the
    // engine, so two instances stay aligned with each other while their reported difference sets
    // the length of the fade.
    processor.setLatencySamples(reportedLatency);
    host.prepare(48000, 1);
    // Fills the delay with ones, so the first frames of a fade carry signal and not the silence of
    // a fresh start.
    host.process({Signal(1024, 1.0f)});
    return host;
}

// Owns a crossfade state from init to free. The instances belong to the caller and must outlive it
// while it plays.
class Fade {
public:
    Fade(ZelvoObj* from, ZelvoObj* to, int maxFrames = 10000) {
        EXPECT_EQ(zelvort_crossfade_init(&state, from, to, maxFrames), ZELVORT_DONE);
    }
    ~Fade() { zelvort_crossfade_free(state); }

    /// Plays blocks until the input or the crossfade ends, and returns the frames that were written.
    Signal play(Signal input, size_t blockLength) {
        Signal output(input.size(), kUnwritten);
        size_t done = 0;
        // Goes on only while the crossfade reports that it is fading, so `result` holds the answer
        // to the last block, be it finished or refused. The last block may be shorter than the
        // others.
        for (result = ZELVORT_FADING; result == ZELVORT_FADING && done < input.size();) {
            const float* in = &input[done];
            float* out = &output[done];
            const size_t frames = std::min(blockLength, input.size() - done);
            // Counts from just before the call: processing must not allocate, as it would run on
            // an audio thread. A refused call is exempt.
            const AllocationCounter allocations;
            result = zelvort_crossfade(state, &in, &out, static_cast<int>(frames));
            EXPECT_TRUE(result == ZELVORT_REFUSED || allocations.count() == 0);
            done += frames;
        }
        // Keeps whole blocks, including the frames after the fade ended within the last one. With
        // 12000 frames of fade and blocks of 4800, three blocks are played and 14400 frames
        // returned.
        output.resize(done);
        return output;
    }
    Signal playOnes(size_t length) { return play(Signal(length, 1.0f), length); }

    zelvort_crossfade_state* state = nullptr;
    int result = 0;
};

TEST(Crossfade, FollowsItsClosedFormForAnyBlockLength) {
    constexpr size_t kLength = 6000; // twice the difference in latency
    const Signal input = noise(20000);
    for (const size_t blockLength : {1, 1000, 4800, 10000}) {
        const TestHost from = gainInstance(0.5f, 3000);
        const TestHost to = gainInstance(-1.0f);
        Fade fade(from.handle(), to.handle());
        const Signal output = fade.play(input, blockLength);
        EXPECT_EQ(fade.result, ZELVORT_FINISHED);
        // The duration rounded up to whole blocks: 20000 frames for blocks of 10000.
        ASSERT_EQ(output.size(), (2 * kLength + blockLength - 1) / blockLength * blockLength);

        std::vector<double> expected;
        for (size_t i = 0; i < output.size(); ++i) {
            const double late = i < 1024 ? 1.0 : input[i - 1024];
            const double phase = static_cast<double>(i) / kLength;
            // The gain falls from 0.5 to 0 over the first 6000 frames, then goes from 0 to -1 over
            // the next 6000 and stays there. Frame 3000 has 0.25 and frame 9000 has -0.5.
            expected.push_back(late * (phase < 1 ? 0.5 * (1 - phase) : -std::min(phase - 1, 1.0)));
        }
        // The gain is accumulated in float: up to half a unit in the last place for each frame of a ramp.
        EXPECT_LT(maxError(output, expected),
                  2e-7 + 0x1p-25 * static_cast<double>(std::min(blockLength, kLength)))
            << blockLength;
        // A finished crossfade writes nothing more and keeps saying that it is finished, so the
        // caller has to take the audio from the target itself.
        EXPECT_EQ(fade.playOnes(1), Signal{kUnwritten});
        EXPECT_EQ(fade.result, ZELVORT_FINISHED);
    }
}

TEST(Crossfade, ChainsPastTheBoundOfLatencyFadeAsIfEquallyLate) {
    constexpr int kLatest = 1024 + ProcessorChain::kMaxProcessorLatency;
    // Each processor as late as the longest filter that a file may hold.
    const auto instance = [](int processors) {
        Tuning tuning = fakeTuning(1);
        tuning.types.assign(static_cast<size_t>(processors), "Fake");
        TestHost host(tuning);
        for (int i = 0; i < processors; ++i)
            host.processor(i).setLatencySamples(ProcessorChain::kMaxProcessorLatency);
        host.prepare(48000, 1);
        return host;
    };
    // However many processors add up, both sides are held at the same bound. The difference is
    // then 0 and the fade has its shortest length, 8192 frames in all.
    for (const auto& [from, to] : {std::pair{127, 1}, {1, 16}, {200, 128}}) {
        const TestHost early = instance(from);
        const TestHost late = instance(to);
        EXPECT_EQ(early.latency(), kLatest);
        EXPECT_EQ(late.latency(), kLatest);
        Fade fade(early.handle(), late.handle());
        EXPECT_EQ(fade.play(Signal(20000, 1.0f), 1024).size(), 2 * 4096) << from << " to " << to;
        EXPECT_EQ(fade.result, ZELVORT_FINISHED);
    }
}

TEST(Crossfade, AMissingInstanceIsTheDrySignalAndAnUnpreparedOneSilence) {
    const TestHost instance = gainInstance(0.5f);
    // One frame more than the fade, so the last is the first at the full gain of the target.
    // Halfway up, at frame 6144, the instance's 0.5 is itself halved to 0.25.
    const Signal in = Fade(nullptr, instance.handle()).playOnes(8193);
    EXPECT_THAT((Signal{in[0], in[2048], in[4096], in[6144], in[8192]}), ElementsAre(1, 0.5, 0, 0.25, 0.5));
    const Signal out = Fade(instance.handle(), nullptr).playOnes(8193);
    EXPECT_THAT((Signal{out[0], out[2048], out[6144], out[8192]}), ElementsAre(0.5, 0.25, 0.5, 1));

    const TestHost unprepared(fakeTuning(1));
    const Signal fromSilence = Fade(unprepared.handle(), instance.handle()).playOnes(8193);
    // An instance that was not prepared is accepted as a source, but the first half of the fade is
    // silent.
    EXPECT_EQ(peak(Samples(fromSilence).first(4096)), 0.0);
    EXPECT_EQ(fromSilence.back(), 0.5f);
}

TEST(Crossfade, TheHostGetsSilenceForABlockOfTheDrySignalThatIsNotAudio) {
    constexpr size_t kLength = 4096;
    const TestHost instance = gainInstance(0.5f);
    for (const float sample : {NAN, -INFINITY, 0x1p60f})
        for (const bool dryFadesIn : {false, true}) {
            SCOPED_TRACE(testing::Message() << sample << (dryFadesIn ? ", fading in" : ", fading out"));
            Fade fade(dryFadesIn ? instance.handle() : nullptr, dryFadesIn ? nullptr : instance.handle());
            // Puts the bad sample where the dry signal is audible: in the falling part when it
            // fades out, in the rising part when it fades in. Frame 1500 silences the block from
            // 1024 to 2047, frame 5000 the one from 4096 to 5119.
            const size_t bad = dryFadesIn ? 5000 : 1500;
            Signal input(2 * kLength, 1.0f);
            input[bad] = sample;
            const Signal output = fade.play(input, 1024);

            std::vector<double> expected;
            for (size_t i = 0; i < output.size(); ++i) {
                const double phase = static_cast<double>(i) / kLength;
                const double dry = phase < 1 ? 1 - phase : phase - 1;
                // The whole block that holds the bad sample is silent, and its neighbours are
                // untouched. Elsewhere `dry` is the ramp of whichever side is audible, halved
                // where that side is the instance.
                expected.push_back(i / 1024 == bad / 1024      ? 0.0
                                   : (phase < 1) == dryFadesIn ? 0.5 * dry
                                                               : dry);
            }
            EXPECT_LT(maxError(output, expected), 1e-4);
        }
}

TEST(Crossfade, RedirectingKeepsTheAudibleGain) {
    const TestHost first = gainInstance(1.0f);
    const TestHost second = gainInstance(0.5f);
    const TestHost wideAndLate = gainInstance(0.25f, 4096, 6);
    Fade fade(first.handle(), second.handle());

    // A quarter of the fade-out brings the gain to 0.75. Redirecting then replaces only the
    // target: the fade-out goes on from 0.75 without a jump, and reaches 0.5 after the next 1024
    // frames.
    fade.playOnes(1024);
    ASSERT_EQ(zelvort_crossfade_reinit(fade.state, first.handle()), ZELVORT_DONE);
    EXPECT_EQ(fade.playOnes(1024).front(), 0.75f);

    ASSERT_EQ(zelvort_crossfade_reinit(fade.state, second.handle()), ZELVORT_DONE);
    // The first 2048 frames finish the fade-out, the others bring the second instance halfway in,
    // to 0.5 times its gain of 0.5.
    fade.playOnes(2048 + 2048);
    // Redirected while fading in, the second instance becomes the source and falls from where it
    // stands. The target reports 4096 samples more, so a full ramp takes 8192 frames and half a
    // ramp 4096. It was built for six output channels, yet play() passes one output pointer, so
    // just one channel may be written.
    ASSERT_EQ(zelvort_crossfade_reinit(fade.state, wideAndLate.handle()), ZELVORT_DONE);
    const Signal rest = fade.play(Signal(20000, 1.0f), 1024);
    ASSERT_EQ(rest.size(), 4096 + 8192) << "half a fade-out and a fade-in, both of the new length";
    EXPECT_THAT((Signal{rest[0], rest[2048], rest[4096], rest[8192]}), ElementsAre(0.25, 0.125, 0, 0.125));
}

TEST(Crossfade, TheTargetReadsTheInputInTheStreamsFormat) {
    const TestHost from = gainInstance(1.0f);
    const TestHost to = gainInstance(0.5f);
    // The target is prepared for integer samples but is handed the stream's floats. Read as
    // integers, the ones would not come out as 0.5.
    ASSERT_EQ(Zelvo_prepareToPlay(to.handle(), 48000, 1, 1, ZELVO_FORMAT_INT32, ZELVO_FORMAT_INT16, -1),
              ZELVO_OK);
    EXPECT_EQ(Fade(from.handle(), to.handle()).playOnes(8193).back(), 0.5f);
}

TEST(Crossfade, RefusesWhatItCannotServe) {
    const TestHost mono = gainInstance(1.0f);
    TestHost other(fakeTuning());
    other.prepare(48000, 2);

    zelvort_crossfade_state* state = nullptr;
    // In turn: no instance at all, the same one on both sides, different channel counts, and a
    // negative block size. None of them may leave a state behind.
    EXPECT_EQ(zelvort_crossfade_init(&state, nullptr, nullptr, 8), ZELVORT_REFUSED);
    EXPECT_EQ(zelvort_crossfade_init(&state, mono.handle(), mono.handle(), 8), ZELVORT_REFUSED);
    EXPECT_EQ(zelvort_crossfade_init(&state, mono.handle(), other.handle(), 8), ZELVORT_REFUSED);
    EXPECT_EQ(zelvort_crossfade_init(&state, mono.handle(), nullptr, -1), ZELVORT_REFUSED);
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(zelvort_crossfade_reinit(nullptr, mono.handle()), ZELVORT_REFUSED);

    Fade fade(mono.handle(), nullptr, 8);
    EXPECT_EQ(zelvort_crossfade_reinit(fade.state, other.handle()), ZELVORT_REFUSED);
    // One frame beyond the maximum given to init is refused whole, with nothing written.
    EXPECT_EQ(fade.playOnes(9), Signal(9, kUnwritten));
    EXPECT_EQ(fade.result, ZELVORT_REFUSED);

    other.prepare(48000, 1);
    ASSERT_EQ(zelvort_crossfade_reinit(fade.state, other.handle()), ZELVORT_DONE);
    // Prepared anew after the crossfade accepted it, the target no longer fits the stream. The
    // layouts must therefore be compared at each block and not just at init.
    other.prepare(48000, 2);
    EXPECT_EQ(fade.playOnes(8), Signal(8, kUnwritten));
}

TEST(Crossfade, RefusesAScratchBufferBeyondWhatMemoryCanAddress) {
    if constexpr (sizeof(void*) > 4)
        GTEST_SKIP() << "On 64 bits these sizes fit in a pointer, so the test would allocate 4 GiB and more "
                        "instead of seeing them refused. It runs on ARMv7";
    const TestHost mono = gainInstance(1.0f);
    zelvort_crossfade_state* state = nullptr;
    // 2^32 bytes, and 2^33 less 4: counted in 32 bits, they would come out at 0 and at -4.
    EXPECT_EQ(zelvort_crossfade_init(&state, mono.handle(), nullptr, 1 << 30), ZELVORT_REFUSED);
    EXPECT_EQ(zelvort_crossfade_init(&state, nullptr, mono.handle(), INT_MAX), ZELVORT_REFUSED);
    EXPECT_EQ(state, nullptr);

    const Signal input(4, 1.0f);
    Signal output(4, kUnwritten);
    // Both buffers hold only four samples and are not arrays of channel pointers, so the refusal
    // has to come before either is read or written.
    EXPECT_EQ(zelvort_apply_gain_ramp(nullptr, input.data(), output.data(), kFloats, kFloats,
                                      ZELVO_MAX_CHANNELS, 1 << 24, 1, 1),
              ZELVORT_REFUSED);
    EXPECT_EQ(output, Signal(4, kUnwritten));
}

TEST(GainRamp, ConvertsBetweenFormatsWithOrWithoutAWorkspace) {
    // Interleaved stereo of four frames; 16384 is 0.5 of full scale. The ramp from 0 to 1 stops
    // one step short of its end, with gains of 0, 0.25, 0.5 and 0.75, so that a following block
    // could start at 1.
    const std::vector<int16_t> input{16384, -16384, 16384, -16384, 16384, -16384, 16384, -16384};
    Signal workspace(8);
    // The workspace has room for 2 channels of 4 frames. Given one, the call must not allocate;
    // with null it may.
    for (float* memory : {workspace.data(), static_cast<float*>(nullptr)}) {
        Channels output(2, Signal(4));
        const auto channels = pointers(output);
        const AllocationCounter allocations;
        EXPECT_EQ(zelvort_apply_gain_ramp(memory, input.data(), const_cast<float**>(channels.data()), 1,
                                          kFloats, 2, 4, 0, 1),
                  ZELVORT_DONE);
        EXPECT_TRUE(memory == nullptr || allocations.count() == 0);
        EXPECT_EQ(output, Channels({{0, 0.125f, 0.25f, 0.375f}, {0, -0.125f, -0.25f, -0.375f}}));
    }
}

TEST(GainRamp, GivesSilenceInPlaceOfSamplesThatAreNotAudio) {
    // 37 is no multiple of 4, 8, 16 or 32, so a loop that works on groups of samples leaves a
    // remainder, and the last frame falls into it.
    constexpr int kFrames = 37;
    // What counts is the product: 0.5 times 2^20 still passes as audio, 0.5 times 2^51 does not,
    // although both are finite.
    const struct {
        float sample;
        float gain;
        bool isAudio;
    } cases[] = {{0.5f, 0x1p20f, true},
                 {0.5f, 0x1p51f, false},
                 {NAN, 1, false},
                 {-INFINITY, 0.5f, false},
                 {0.5f, NAN, false}};
    for (const auto [sample, gain, isAudio] : cases)
        for (const bool inTheTail : {false, true}) {
            Channels input(2, Signal(kFrames, 0.25f));
            input[1][inTheTail ? kFrames - 1 : 3] = sample;
            Channels output(2, Signal(kFrames, kUnwritten));
            const auto source = pointers(input);
            auto destination = pointers(output);
            ASSERT_EQ(zelvort_apply_gain_ramp(nullptr, source.data(), destination.data(), kFloats, kFloats, 2,
                                              kFrames, gain, gain),
                      ZELVORT_DONE);
            // The sample is spoilt in the second channel alone, but the first must be silent too.
            for (int channel = 0; channel < 2; ++channel)
                for (int frame = 0; frame < kFrames; ++frame)
                    ASSERT_EQ(output[channel][frame], isAudio ? input[channel][frame] * gain : 0.0f)
                        << sample << " times " << gain << ", channel " << channel << ", frame " << frame;
        }
}

TEST(GainRamp, RefusalLeavesTheOutputAlone) {
    const Signal input(4, 1.0f);
    Signal output(4, kUnwritten);
    // Each row spoils a single argument: the input format, the output format, the number of
    // channels, the number of frames.
    for (const auto [from, to, channels, frames] :
         {std::array{7, 4, 1, 4}, {4, 7, 1, 4}, {4, 4, 0, 4}, {4, 4, 1, -1}})
        EXPECT_EQ(
            zelvort_apply_gain_ramp(nullptr, input.data(), output.data(), from, to, channels, frames, 1, 1),
            ZELVORT_REFUSED);
    EXPECT_EQ(output, Signal(4, kUnwritten));
}

} // namespace
