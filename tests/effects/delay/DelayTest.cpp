/*
 * Compares a delay effect with an ideally delayed and scaled copy of its input, mostly through a
 * complete host. The host's latency contains one engine block of its own, which the rendered
 * output does not show, so the tests add it to the expected latency but not to the expected
 * signal.
 */
#include "effects/delay/DelayProcessor.h"

#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

constexpr int kBlock = TestHost::kEngineBlock;

TEST(Delay, DelaysScalesAndReportsAsItsPresetSays) {
    const struct {
        const char* attributes;
        size_t delay;
        float gain;
        int latency;
    } cases[] = {
        {"", 0, 1.0f, 0},
        {"samples2delay='3' gain='0.5' invertPhase='1'", 3, -0.5f, 3},
        {"samples2delay='1500' reportLatency='0'", 1500, 1.0f, 0},
        {"samples2delay='99999'", 16384, 1.0f, 16384},
        {"samples2delay='3' gain='0.5' enabled='0'", 0, 1.0f, 0},
        // Beyond int, a count reads as the nearest int on every architecture, then meets the range.
        {"samples2delay='2147483648'", 16384, 1.0f, 16384},
        {"samples2delay='4294967306'", 16384, 1.0f, 16384},
        {"samples2delay='-2147483649'", 0, 1.0f, 0},
    };
    // Eighteen blocks have to outlast the largest delay, 16384, or the comparison would see
    // nothing but silence.
    const Channels input{noise(18 * kBlock), noise(18 * kBlock, 1.0, 2)};
    // Wrapping to 32 bits would betray itself: 4294967306 would become 10, and -2147483649 would
    // become a large positive count and reach the upper limit instead of 0.
    for (const auto& [attributes, delay, gain, latency] : cases) {
        TestHost host({.types = {"Delay"}, .preset = std::string("<Delay ") + attributes + "/>"});
        host.prepare();
        EXPECT_EQ(host.latency(), kBlock + latency) << attributes;
        Signal expected = delayed(input[1], delay);
        for (float& sample : expected)
            sample *= gain;
        EXPECT_LT(maxError(host.render(input)[1], expected), 1e-6) << attributes;
    }
}

TEST(Delay, LatencyFollowsBothEnableSwitchesAndAResetEmptiesTheLine) {
    TestHost host({.types = {"Delay"}, .preset = "<Delay samples2delay='100'/>"});
    host.prepare();
    host.render(Channels(2, noise(kBlock)));
    host.processor().reset();
    // The delay line still held the last 100 samples of noise, which would come out here without
    // the reset.
    EXPECT_EQ(peak(host.render(Channels(2, Signal(kBlock)))[0]), 0);

    Zelvo_setEnable(host.handle(), 0);
    EXPECT_EQ(host.latency(), kBlock);
    Zelvo_setEnable(host.handle(), 1);
    EXPECT_EQ(host.latency(), kBlock + 100);
    setParam(host.processor(), "enabled", 0);
    EXPECT_EQ(host.latency(), kBlock);
}

TEST(Delay, TakesABlockLongerThanItWasPreparedFor) {
    // One block of 16400 samples goes to a processor prepared for 2. With a delay of 16380, the
    // last 20 outputs are the first 20 inputs of that same block, so writing and reading must both
    // work across the whole length.
    DelayProcessor processor(nullptr, true);
    loadSettings(processor, "samples2delay='16380'");
    processor.setPlayConfigDetails(1, 1, 48000, 2);
    processor.prepareToPlay(48000, 2);

    const Signal input = noise(16400);
    Channels samples{input};
    juce::AudioBuffer<float> buffer(pointers(samples).data(), 1, 16400);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(samples[0], delayed(input, 16380));
}

} // namespace
