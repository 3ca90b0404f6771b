/*
 * Feeds constant levels into the A/B switch and reads which inputs reach the outputs, and how
 * strongly. `outputLevels` renders through a full host, while one test calls processBlock directly
 * to get one input and two outputs. The switch state comes from the preset, a parameter or
 * setEnabled, and the last test shows that the instance's own bypass leaves it alone.
 */
#include "effects/ab_switch/AbSwitchProcessor.h"

#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

/// What the outputs make of inputs that stay at 1, 2, 4 and 8.
Signal outputLevels(TestHost& host, int inputs) {
    Channels input;
    for (int channel = 0; channel < inputs; ++channel)
        input.emplace_back(TestHost::kEngineBlock, static_cast<float>(1 << channel));
    Signal levels;
    for (const Signal& output : host.render(input))
        levels.push_back(output.back());
    return levels;
}

TEST(AbSwitch, MixesOrScalesTheHalvesAsItsPresetSays) {
    // The blend is the weight of the second half of the inputs in both positions. For example,
    // 0.75 with a gain of 2 gives (0.25 * 1 + 0.75 * 4) * 2 = 6.5. With two inputs each half is
    // one channel, so nothing is summed: 0.25 and a gain of 2 give 1 * 0.75 * 2 = 1.5 and 2 * 0.25
    // * 2 = 1. With three inputs the first two pass without gain.
    const struct {
        const char* attributes;
        int inputs;
        Signal expected;
    } cases[] = {
        {"", 4, {4, 8}},
        {"enabled='0'", 4, {1, 2}},
        {"enabled='0' aBlend='0.5'", 4, {2.5, 5}},
        {"bBlend='0.75' bGain='2' aGain='5'", 4, {6.5, 13}},
        {"", 2, {0, 2}},
        {"enabled='0' aBlend='0.25' aGain='2'", 2, {1.5, 1}},
        {"bGain='2'", 3, {1, 2}},
    };
    for (const auto& [attributes, inputs, expected] : cases) {
        TestHost host({.types = {"abswitch"}, .preset = std::string("<abswitch ") + attributes + "/>"});
        host.prepare(48000, inputs);
        EXPECT_LT(maxError(outputLevels(host, inputs), expected), 1e-5) << attributes << " " << inputs;
    }
}

TEST(AbSwitch, SplitsOneInputOverTwoOutputs) {
    abswitchProcessor processor(nullptr, true);
    processor.setPlayConfigDetails(1, 2, 48000, 1);
    loadSettings(processor, "bBlend='0.75'");
    // The 9 is stale output that must be overwritten: the input of 4 splits into 4 * 0.25 and 4 *
    // 0.75.
    Channels samples{{4}, {9}};
    juce::AudioBuffer<float> buffer(pointers(samples).data(), 2, 1);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(samples, (Channels{{1}, {3}}));
}

TEST(AbSwitch, ItsSwitchChoosesAndTheInstancesBypassDoesNot) {
    TestHost host({.types = {"abswitch"}, .otherPresets = {{"A", "<abswitch enabled='0'/>"}}});
    host.prepare(48000, 4);
    host.processor().setEnabled(false);
    EXPECT_EQ(outputLevels(host, 4), (Signal{1, 2}));
    // The fallback is true, so a missing attribute would fail the check.
    EXPECT_FALSE(saveXml(host.processor()).getBoolAttribute("enabled", true));
    setParam(host.processor(), "enabled", 1);
    Zelvo_setEnable(host.handle(), 0);
    EXPECT_EQ(outputLevels(host, 4), (Signal{4, 8}));
    host.loadPreset("A");
    EXPECT_EQ(outputLevels(host, 4), (Signal{1, 2}));
}

} // namespace
