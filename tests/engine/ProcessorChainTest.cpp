/*
 * Drives a chain of programmable processors with varied block lengths, rates, formats and channel
 * counts, and checks the samples, the latency and the calls the processors get. The chain gathers
 * input into engine blocks of 1024 frames at the base rate, so many expectations are the input
 * shifted by one such block. add() hands out a reference through which a test programs a processor
 * before playing and reads its counters afterwards. A chain must be prepared before it plays.
 */
#include "engine/ProcessorChain.h"

#include "tests/engine/FakeProcessor.h"
#include "tests/support/HostAudio.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using namespace zelvo::test;
using Buffer = juce::AudioBuffer<float>;

constexpr int kFloats = ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR;
constexpr size_t kBlock = ProcessorChain::kEngineBlockLength;

class ProcessorChainTest : public testing::Test {
protected:
    // Moving the unique_ptr leaves the object where it is, so the reference stays good while the
    // chain owns the processor. It must not be used after chain.clear().
    FakeProcessor& add(int orderMajor = 1, bool sorted = false) {
        auto processor = std::make_unique<FakeProcessor>(nullptr, orderMajor);
        FakeProcessor& added = *processor;
        chain.addProcessor(std::move(processor), sorted);
        return added;
    }

    void prepare(int inputs, int outputs, int rate = 48000, bool mono = false) {
        chain.prepare(inputs, outputs, rate, 512, mono, kFloats, kFloats);
    }

    Channels play(Channels input) {
        const size_t length = input[0].size();
        // The output starts at 9 so that a frame the chain fails to write shows up in the
        // comparison.
        Channels output(chain.getNumOutputChannels(), Signal(length, 9.0f));
        EXPECT_EQ(process(input, output, length), 0);
        return output;
    }

    /// What the host gets in an output format, as floats, less the 0.25 that an adding format adds to.
    Channels playInFormat(Channels input, int format) {
        const auto frames = static_cast<int>(input[0].size());
        const int channels = chain.getNumOutputChannels();
        const double existing = (format & ZELVO_FORMAT_ADD) != 0 ? 0.25 : 0.0;
        HostAudio output(format, channels, frames);
        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                output.set(channel, frame, existing * output.fullScale());
        EXPECT_EQ(chain.process(pointers(input).data(), output.data(), frames, 0, format, 0), 0);

        Channels heard(channels, Signal(input[0].size()));
        for (int channel = 0; channel < channels; ++channel)
            for (int frame = 0; frame < frames; ++frame)
                heard[channel][frame] =
                    static_cast<float>(output.get(channel, frame) / output.fullScale() - existing);
        return heard;
    }

    // The pointers stay at the start of the signals; `first` tells the chain how many frames to
    // skip in both.
    int process(Channels& input, Channels& output, size_t frames, size_t first = 0) {
        return chain.process(pointers(input).data(), pointers(output).data(), static_cast<int>(frames), 0, 0,
                             static_cast<int>(first));
    }

    ProcessorChain chain{nullptr};
};

TEST_F(ProcessorChainTest, EmptyChainDelaysByOneBlockWhateverTheHostsBlocks) {
    prepare(2, 2);
    Channels input{noise(20000, 1.0, 1), noise(20000, 1.0, 2)};
    Channels output(2, Signal(20000, 9.0f));
    std::minstd_rand random(5);
    for (size_t done = 0; done < 20000;) {
        // Roughly half of the blocks have 0 to 7 frames and the others up to 2599, so a call may
        // be empty or span more than two engine blocks.
        const size_t frames = std::min<size_t>(random() % (random() % 2 == 0 ? 8 : 2600), 20000 - done);
        ASSERT_EQ(process(input, output, frames, done), 0);
        done += frames;
    }
    EXPECT_EQ(output, Channels({delayed(input[0], kBlock), delayed(input[1], kBlock)}));
}

TEST_F(ProcessorChainTest, HighRatesRunTheProcessorsAtTheBaseRateAndFollowTheirLatency) {
    FakeProcessor& delay = add();
    delay.setLatencySamples(100);
    delay.onBlock = [](Buffer& buffer) {
        ASSERT_EQ(buffer.getNumSamples(), 1024);
        float* samples = buffer.getWritePointer(0);
        // Moves the last 100 samples to the front. For an impulse at frame 0, which cannot wrap
        // around the block, that is a delay of 100.
        std::rotate(samples, samples + 924, samples + 1024);
    };
    for (const auto& [factor, converterDelay] : {std::pair{1U, 0U}, {2U, 47U}, {4U, 119U}}) {
        prepare(1, 1, static_cast<int>(44100 * factor));
        const Signal output = play({impulse(2 * kBlock * factor)})[0];
        // Engine block and processor latency count base-rate frames and scale with the factor,
        // while the converter's delay comes on top: at factor 2, (1024 + 100) * 2 + 47 = 2295, and
        // at factor 4, 4496 + 119 = 4615.
        EXPECT_EQ(peakIndex(output), (kBlock + 100) * factor + converterDelay);
        EXPECT_GT(peak(output), 0.93);
        EXPECT_EQ(chain.getLatency(), 1124);
        EXPECT_EQ(delay.getSampleRate(), 44100);
    }
    EXPECT_EQ(delay.prepares, 1) << "rates of one family only reset the processors";
    EXPECT_EQ(delay.resets, 3);
}

TEST_F(ProcessorChainTest, TheLatencyNeverOverflowsNorGoesBelowOneBlock) {
    constexpr int kMax = ProcessorChain::kMaxProcessorLatency;
    constexpr int kMost = std::numeric_limits<int>::max();
    struct Case {
        std::vector<int> latencies;
        int expected;
    };
    // Each latency counts as at least 0 and the sum stops at kMax: -5000 and 300 give 300, not 0,
    // and three times the largest int gives kMax without wrapping. One engine block is then added.
    for (const Case& test : std::vector<Case>{
             {{1000, 2000, 3000}, 1024 + 6000},
             {{kMax - 1, 1}, 1024 + kMax},
             {{kMax, 1}, 1024 + kMax},
             {std::vector<int>(128, kMax), 1024 + kMax},
             {std::vector<int>(200, kMax), 1024 + kMax},
             {{kMost, kMost, kMost}, 1024 + kMax},
             {{-5000, 300}, 1024 + 300},
             {{std::numeric_limits<int>::min()}, 1024},
         }) {
        chain.clear();
        for (const int latency : test.latencies)
            add().setLatencySamples(latency);
        EXPECT_EQ(chain.getLatency(), test.expected)
            << test.latencies.size() << " from " << test.latencies[0];
    }
}

TEST_F(ProcessorChainTest, AtFourTimesTheRateALatencyPastTheBoundIsTakenAsTheBound) {
    // The processors only declare their latency and delay nothing, so the output depends on what
    // the converter was told. The single processor must come first, since its output is what the
    // second case is compared with.
    const Signal input = noise(24 * 4 * kBlock);
    Signal atBound;
    // The delay lines wrap what lies beyond them; 700 frames more would be heard.
    for (const auto& [processors, latency] : {std::pair{1, ProcessorChain::kMaxProcessorLatency},
                                              {64, ProcessorChain::kMaxProcessorLatency + 700}}) {
        chain.clear();
        for (int i = 0; i < processors; ++i)
            add().setLatencySamples(latency);
        prepare(1, 1, 192000);
        const Signal output = play({input})[0];
        if (processors == 1)
            atBound = output;
        else
            EXPECT_EQ(output, atBound);
    }
}

TEST_F(ProcessorChainTest, RepeatedPrepareKeepsTheStreamAndResetDropsIt) {
    const FakeProcessor& processor = add();
    prepare(1, 1);
    play({impulse(100)});
    prepare(1, 1);
    // 100 of the 1024 frames of delay have passed already, so the impulse comes out at frame 924.
    EXPECT_EQ(play({Signal(kBlock)})[0], impulse(kBlock, kBlock - 100));
    EXPECT_EQ(processor.resets, 1);

    // After the 100 + 1024 frames before, these leave a finished block and 576 frames of the next
    // one pending; none of the noise may be heard after reset().
    play({noise(1500)});
    chain.reset();
    EXPECT_EQ(play({impulse(2 * kBlock)})[0], impulse(2 * kBlock, kBlock));
}

TEST_F(ProcessorChainTest, NegotiatedChannelsStayWithinTheBuffer) {
    FakeProcessor& upmix = add();
    FakeProcessor& downmix = add();
    // With 2 inputs and 6 outputs the request for 24 channels is cut to 6, and the next processor
    // gets those 6 as its inputs.
    upmix.wantedOutputs = 24;
    downmix.wantedOutputs = 1;
    prepare(2, 6);
    EXPECT_EQ(upmix.getTotalNumInputChannels(), 2);
    EXPECT_EQ(upmix.getTotalNumOutputChannels(), 6);
    EXPECT_EQ(downmix.getTotalNumInputChannels(), 6);
    EXPECT_EQ(downmix.getTotalNumOutputChannels(), 1);
}

TEST_F(ProcessorChainTest, ChannelsWithoutInputStartEveryBlockSilent) {
    // Adds onto channel 1, which gets no input. If the chain left the previous block there, the
    // impulse would sound again in each later block.
    add().onBlock = [](Buffer& buffer) { buffer.addFrom(1, 0, buffer, 0, 0, buffer.getNumSamples()); };
    prepare(1, 2);
    EXPECT_EQ(play({impulse(5 * kBlock)})[1], impulse(5 * kBlock, kBlock));
}

TEST_F(ProcessorChainTest, ABlockThatAProcessorClearedDoesNotHideTheNextOnes) {
    int blocks = 0;
    // JUCE's clear() marks the buffer as cleared, and applyGain() skips a marked buffer. If the
    // third block were written with the mark still set, it would come out at 1 instead of 0.5. The
    // engine's delay and the two cleared blocks make 3 silent ones.
    add().onBlock = [&](Buffer& buffer) { ++blocks <= 2 ? buffer.clear() : buffer.applyGain(0.5f); };
    prepare(1, 1);
    EXPECT_EQ(play({Signal(4 * kBlock, 1.0f)})[0], delayed(Signal(4 * kBlock, 0.5f), 3 * kBlock));
}

TEST_F(ProcessorChainTest, MonoTargetRunsTheAverageAndFeedsEveryOutput) {
    add().onBlock = [](const Buffer& buffer) { EXPECT_EQ(buffer.getNumChannels(), 1); };
    prepare(4, 2, 48000, true);
    const Signal silence(2 * kBlock);
    // One impulse among four channels averages to 0.25, and both outputs get it.
    EXPECT_EQ(play({silence, silence, silence, impulse(2 * kBlock)}),
              Channels(2, impulse(2 * kBlock, kBlock, 0.25f)));
}

TEST_F(ProcessorChainTest, AFailedPrepareLeavesItUnprepared) {
    FakeProcessor& processor = add();
    prepare(1, 1);
    processor.onPrepare = [] { throw std::runtime_error("no"); };
    EXPECT_THROW(prepare(2, 2, 192000), std::runtime_error);

    Channels audio(2, Signal(kBlock, 1.0f));
    EXPECT_NE(process(audio, audio, kBlock), 0);
    EXPECT_EQ(audio[0][0], 1.0f);

    processor.onPrepare = [] {};
    // These are the arguments of the failed call. They must not pass for a repeated prepare, so
    // the processor is prepared again: the first, the failed and this call make 3.
    prepare(2, 2, 192000);
    EXPECT_EQ(processor.prepares, 3);
}

TEST_F(ProcessorChainTest, AThrowingProcessorCostsOneSilentBlock) {
    int blocks = 0;
    add().onBlock = [&](Buffer&) {
        if (++blocks == 1)
            throw std::runtime_error("no");
    };
    prepare(1, 1);
    Channels audio{Signal(3 * kBlock, 1.0f)};
    // The exception reaches the caller only after all three blocks are handled: frames 0 to 1023
    // are the delay, the next 1024 the failed block, and audio follows from 2048. Input and output
    // share their buffers here.
    EXPECT_THROW(process(audio, audio, 3 * kBlock), std::runtime_error);
    EXPECT_EQ(audio[0], delayed(Signal(3 * kBlock, 1.0f), 2 * kBlock));
}

TEST_F(ProcessorChainTest, AProcessorGivenOrGivingSamplesThatAreNotAudioStartsAfresh) {
    int block = 0;
    FakeProcessor& first = add();
    FakeProcessor& limiter = add();
    FakeProcessor& last = add();
    first.onBlock = [&](const Buffer&) { ++block; };
    limiter.onBlock = [](Buffer& buffer) { buffer.clear(); };
    last.onBlock = [&](Buffer& buffer) {
        if (block == 4)
            buffer.setSample(0, 0, std::numeric_limits<float>::infinity());
    };
    prepare(2, 2);
    // prepare() resets the processors itself, so only the resets after this point count.
    const int resetsAtPrepare = first.resets;

    // Loud, then a NaN that the limiter hides, then sane, then an infinity made by the last processor.
    Channels input(2, Signal(5 * kBlock, 1e12f));
    input[1][2 * kBlock - 1] = std::numeric_limits<float>::quiet_NaN();
    play(input);
    // The first two are reset for the NaN at the end of the second block: one passes it on, the
    // other receives it. The last one gets zeros then, and is reset only for its own infinity in
    // the fourth. Samples of 1e12 still pass as audio.
    EXPECT_EQ(first.resets - resetsAtPrepare, 1);
    EXPECT_EQ(limiter.resets - resetsAtPrepare, 1);
    EXPECT_EQ(last.resets - resetsAtPrepare, 1);
}

TEST_F(ProcessorChainTest, OnlyProcessorsWithARecursiveStateHaveTheirOutputLookedAt) {
    FakeProcessor& gain = add();
    FakeProcessor& limiter = add();
    FakeProcessor& after = add();
    gain.keepsState = false;
    after.keepsState = false;
    limiter.onBlock = [](Buffer& buffer) { buffer.clear(); };
    prepare(2, 2);
    const int resetsAtPrepare = gain.resets;

    // The gain passes the NaN on unseen: the limiter, which hides it, and the gain itself start afresh, as a
    // delay line would have to. What the limiter gives is sane, so what follows it plays on.
    Channels input(2, Signal(4 * kBlock, 0.5f));
    input[0][kBlock + 5] = std::numeric_limits<float>::quiet_NaN();
    play(input);
    EXPECT_EQ(gain.resets - resetsAtPrepare, 1);
    EXPECT_EQ(limiter.resets - resetsAtPrepare, 1);
    EXPECT_EQ(after.resets - resetsAtPrepare, 0);

    // Processors without such a state recover by themselves, so a chain of them alone looks at nothing.
    chain.clear();
    FakeProcessor& alone = add();
    alone.keepsState = false;
    prepare(2, 2);
    const int aloneAtPrepare = alone.resets;
    play(input);
    EXPECT_EQ(alone.resets - aloneAtPrepare, 0);
}

TEST_F(ProcessorChainTest, TheLastProcessorGivingSamplesThatAreNotAudioStartsAfreshWhateverIsPlayed) {
    constexpr int kInt16s = ZELVO_FORMAT_INT16 + ZELVO_FORMAT_PLANAR;
    struct Case {
        int outputFormat;
        int outputs;
        int processorOutputs;
        int channel; ///< The channel of the infinity.
    };
    // The finished block is looked at whatever the format; a channel that is not played, before that.
    for (const auto [format, outputs, processorOutputs, channel] : {Case{kFloats, 2, 2, 1},
                                                                    {kInt16s, 2, 2, 1},
                                                                    {kFloats + ZELVO_FORMAT_ADD, 2, 2, 0},
                                                                    {kFloats, 1, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << "format " << format << ", " << outputs << " outputs");
        chain.clear();
        FakeProcessor& last = add();
        // In the last case the processor has two channels and the host one, so the infinity on
        // channel 1 never reaches the host and must still cause the reset.
        last.wantedOutputs = processorOutputs;
        int block = 0;
        last.onBlock = [&block, channel](Buffer& buffer) {
            if (++block == 2)
                buffer.setSample(channel, 3, std::numeric_limits<float>::infinity());
        };
        chain.prepare(2, outputs, 48000, 512, false, kFloats, format);
        const int resetsAtPrepare = last.resets;
        Channels input(2, Signal(4 * kBlock, 0.5f));
        Channels output(outputs, Signal(4 * kBlock));
        ASSERT_EQ(process(input, output, 4 * kBlock), 0);
        EXPECT_EQ(last.resets - resetsAtPrepare, 1);
    }
}

TEST_F(ProcessorChainTest, AHostGetsSilenceForABlockThatHoldsASampleThatIsNotAudio) {
    using Limits = std::numeric_limits<float>;
    constexpr size_t kBad = 2; ///< The engine block with the sample, which is played as the next one.
    constexpr size_t kBlocks = 7;
    enum class Chain { empty, stateless, recursive };
    struct Case {
        int rate;
        Chain kind;
        bool inInput; ///< Else a processor makes the sample.
    };
    std::vector<Case> cases;
    // An empty chain has no processor to make the sample, which leaves 5 combinations for each
    // rate and 15 in all, each run with 4 samples and 3 formats.
    for (const int rate : {48000, 96000, 192000})
        for (const Chain kind : {Chain::empty, Chain::stateless, Chain::recursive})
            for (const bool inInput : {true, false})
                if (kind != Chain::empty || inInput)
                    cases.push_back({rate, kind, inInput});

    // The last two samples are finite, but 2^60 and -3e38 lie far beyond audio and must be treated
    // like NaN and infinity.
    for (const auto [rate, kind, inInput] : cases)
        for (const float sample : {Limits::quiet_NaN(), -Limits::infinity(), 0x1p60f, -3e38f})
            for (const int format :
                 {kFloats, ZELVO_FORMAT_INT16 + ZELVO_FORMAT_PLANAR, kFloats + ZELVO_FORMAT_ADD}) {
                SCOPED_TRACE(testing::Message()
                             << rate << " Hz, chain " << static_cast<int>(kind) << ", in the input "
                             << inInput << ", " << sample << ", format " << format);
                const size_t length = kBlock * static_cast<size_t>(rate / 48000);
                // The last frame of the block, or one from which the converter's filters reach no further
                // than the block.
                const size_t frame = inInput && rate == 48000 ? length - 1 : (inInput ? length : kBlock) / 2;
                chain.clear();
                if (kind != Chain::empty) {
                    FakeProcessor& processor = add();
                    processor.keepsState = kind == Chain::recursive;
                    processor.onBlock = [blocks = size_t{0}, inInput, frame, sample](Buffer& buffer) mutable {
                        // The counter comes first in the condition so that it goes up with every
                        // block. The processor spoils channel 1 and the input channel 0, yet both
                        // channels must fall silent.
                        if (blocks++ == kBad && !inInput)
                            buffer.setSample(1, static_cast<int>(frame), sample);
                    };
                }
                chain.prepare(2, 2, rate, 512, false, kFloats, format);
                Channels input(2, Signal(kBlocks * length, 0.5f));
                if (inInput)
                    input[0][kBad * length + frame] = sample;
                const Channels output = playInFormat(input, format);

                const auto block = [&](int channel, size_t index) {
                    return Samples(output[channel]).subspan(index * length, length);
                };
                for (int channel = 0; channel < 2; ++channel) {
                    EXPECT_LT(peak(output[channel]), 0x1p50) << channel;
                    EXPECT_EQ(peak(block(channel, kBad + 1)), 0.0) << channel;
                    if (rate == 48000) {
                        // The others as they are, one block late.
                        Signal expected = delayed(Signal(kBlocks * length, 0.5f), length);
                        std::fill_n(expected.begin() + (kBad + 1) * length, length, 0.0f);
                        EXPECT_EQ(output[channel], expected) << channel;
                    } else {
                        // The converter starts afresh, and a processor's glitch goes with its block.
                        if (!inInput) {
                            EXPECT_GT(peak(block(channel, kBad + 2)), 0.25) << channel;
                        }
                        EXPECT_NEAR(peak(block(channel, kBlocks - 1)), 0.5, 1e-3) << channel;
                    }
                }
            }
}

TEST_F(ProcessorChainTest, SamplesThatAreNotAudioDoNotStayInTheRateConverter) {
    std::vector<bool> givenAudio;
    add().onBlock = [&](Buffer& buffer) {
        givenAudio.push_back(allFinite(Signal(buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock)));
    };
    prepare(1, 1, 96000);
    Channels input(1, Signal(4 * 2 * kBlock, 0.5f));
    // This is the last of the 4096 host frames that make the first two blocks. If the filters kept
    // it in their history, the third block would be spoiled as well as the second.
    input[0][2 * 2 * kBlock - 1] = std::numeric_limits<float>::infinity();
    play(input);
    EXPECT_EQ(givenAudio, std::vector<bool>({true, false, true, true}));
}

TEST_F(ProcessorChainTest, SubnormalsAreFlushedOnlyInsideTheBlock) {
    // This is the smallest normal float, so half of it is subnormal. volatile makes the division
    // happen at run time, under the mode in force at that moment.
    volatile float tiny = std::numeric_limits<float>::min();
    // The bits are compared because a mode that reads subnormals as zero would make a float
    // comparison with 0 hold for a value that was not flushed.
    add().onBlock = [&](Buffer&) { EXPECT_EQ(std::bit_cast<int>(tiny / 2), 0); };
    prepare(1, 1);
    play({Signal(kBlock)});
    EXPECT_NE(std::bit_cast<int>(tiny / 2), 0);
}

TEST_F(ProcessorChainTest, AddedProcessorsAreSortedPreparedAndToldTheControls) {
    chain.setEnabled(false);
    chain.setVolume(0.1f);
    prepare(2, 2);
    // Added after the controls and prepare(), so the chain must pass all three on to a newcomer.
    // Orders 3, 2, 2 sort to 2, 2, 3, and equal orders keep the order of adding.
    const FakeProcessor& last = add(3, true);
    const FakeProcessor& first = add(2, true);
    const FakeProcessor& second = add(2, true);
    EXPECT_EQ(chain.findProcessorByName("Fake"), &first);
    EXPECT_EQ(chain.getProcessor(1), &second);
    EXPECT_EQ(chain.getProcessor(2), &last);
    EXPECT_EQ(chain.getProcessor(3), nullptr);

    EXPECT_EQ(second.prepares, 1);
    EXPECT_FALSE(second.isGloballyEnabled());
    EXPECT_FLOAT_EQ(second.getVolumeLevel(), -20.0f);
}

} // namespace
