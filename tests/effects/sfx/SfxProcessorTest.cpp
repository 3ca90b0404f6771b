/*
 * Tests the effect that filters any number of inputs to two sides with early responses per input
 * and side and a late response per side, and that fades between the presets of a project file. The
 * first tests compare its output with direct convolution and with the plain downmix used when it
 * is off. The fade tests then play a constant through one-tap presets, so the output level shows
 * the gain at each frame; every call to play() moves the fade on, so their checks must stay in
 * order.
 */
#include "effects/sfx/SFX2Processor.h"

#include "tests/dsp/convolution/ConvolverTestTools.h"
#include "tests/effects/FilterFileTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"
#include "tests/support/host/TestHost.h"

#include <thread>

namespace {

using namespace zelvo::test;

constexpr int kBlock = TestHost::kEngineBlock;
// 200 ms at 48 kHz.
constexpr double kFadeLength = 9600;
/// A fade ends with the block that passes its length.
constexpr int kFadeFrames = 10 * kBlock;

/// For 48 kHz only.
std::string presetElement(const std::string& name, const MimoFilterMatrix& early, const Channels& late = {}) {
    // Here `early` is indexed by input, then output, the other way round from the files of the
    // MIMO convolver. `late` has one response per output, and channel numbers in the file start at
    // 1.
    std::string xml = "<Preset PresetName='" + name + "'><Coefficients Fs='48000' OutChannelCount='2'" +
                      attribute("InChannelCount", early.size()) + "><FIRearly>";
    for (size_t input = 0; input < early.size(); ++input)
        for (size_t output = 0; output < early[input].size(); ++output)
            xml += firElement(early[input][output],
                              attribute("inChannel", input + 1) + attribute("outChannel", output + 1));
    xml += "</FIRearly><FIRlate>";
    for (size_t output = 0; output < late.size(); ++output)
        xml += firElement(late[output], attribute("outChannel", output + 1));
    return xml + "</FIRlate></Coefficients></Preset>";
}

Tuning tuningWith(const std::string& presets) {
    // Index 0 is selected at the start; "Second" selects index 1 and "Off" switches the effect
    // off.
    return {.types = {"SFX2"},
            .assets = {{"SFX/project.xml", "<Zelvo><SFX>" + presets + "</SFX></Zelvo>"}},
            .otherPresets = {{"Second", "<SFX2 selectedFilter='1'/>"}, {"Off", "<SFX2 isEnabled='0'/>"}}};
}

Channels noises(int numChannels, size_t length) {
    Channels channels;
    for (int channel = 0; channel < numChannels; ++channel)
        channels.push_back(noise(length, 0.5, channel + 1));
    return channels;
}

TEST(Sfx, AddsTheLateResponseOfTheSumOneBlockAfterTheEarlyOnes) {
    const MimoFilterMatrix early{{randomTaps(1, 1), randomTaps(kBlock, 2)},
                                 {randomTaps(kBlock + 1, 3), {}},
                                 {randomTaps(9, 4), randomTaps(3 * kBlock, 5)}};
    const Channels late{randomTaps(2 * kBlock + 1, 6), randomTaps(50, 7)};
    TestHost host(tuningWith(presetElement("Room", early, late)));
    host.prepare(48000, 3);
    // One block belongs to the host and one to the effect.
    EXPECT_EQ(host.latency(), 2 * kBlock);

    const Channels input = noises(3, 5 * kBlock);
    const Channels output = host.render(input);
    for (size_t side = 0; side < 2; ++side) {
        std::vector<double> expected;
        for (size_t channel = 0; channel < input.size(); ++channel) {
            addTo(expected, convolve(input[channel], early[channel][side], kBlock));
            // Adding each input's late part separately equals filtering their sum once, because
            // convolution is linear.
            addTo(expected, convolve(input[channel], late[side], 2 * kBlock));
        }
        EXPECT_LT(maxError(output[side], expected), kConvolutionTolerance * peak(output[side]));
    }
}

TEST(Sfx, WithoutEarlyFiltersAddsTheLateResponseToTheDelayedInput) {
    TestHost host(tuningWith(presetElement("Echo", {}, {{0.5f}, {0.25f}})));
    host.prepare();
    const Channels input = noises(2, 4 * kBlock);
    // With no early filters, input 2 reaches side 2 unchanged after one block, and the late tap of
    // 0.25 adds both inputs a block later.
    std::vector<double> expected = convolve(input[1], Signal{1}, kBlock);
    for (const Signal& channel : input)
        addTo(expected, convolve(channel, Signal{0.25f}, 2 * kBlock));
    EXPECT_LT(maxError(host.render(input)[1], expected), kConvolutionTolerance);
}

TEST(Sfx, DelaysAndFoldsWhenOffOrWithoutFiltersForTheRate) {
    // `weights` holds, per side, the share of each input. With eight inputs, the third goes to
    // both sides at half level and the fourth at full level; the last four alternate between the
    // sides at half level. The third case is switched on, but its project has no filters for 44.1
    // kHz.
    const struct {
        int rate;
        bool enabled;
        Channels weights;
    } cases[] = {
        {48000, false, {{1, 0}, {0, 1}}},
        {48000, false, {{1, 0, 0.5, 1, 0.5, 0, 0.5, 0}, {0, 1, 0.5, 1, 0, 0.5, 0, 0.5}}},
        {44100, true, {{1, 0, 0.5, 1, 0.5, 0}, {0, 1, 0.5, 1, 0, 0.5}}},
    };
    for (const auto& [rate, enabled, weights] : cases) {
        const auto numInputs = static_cast<int>(weights[0].size());
        const Channels input = noises(numInputs, 3 * kBlock);
        TestHost host(tuningWith(presetElement("Loud", {{{2}}})));
        host.prepare(48000, 3);
        // Leaves noise in the delays, which preparing again has to clear before the comparison.
        host.render(noises(3, kBlock));
        Zelvo_SFX_setEnable(host.handle(), enabled);
        host.prepare(rate, numInputs);
        EXPECT_EQ(host.latency(), 2 * kBlock);

        const Channels output = host.render(input);
        for (size_t side = 0; side < 2; ++side) {
            std::vector<double> expected;
            for (int channel = 0; channel < numInputs; ++channel)
                addTo(expected, convolve(input[channel], Signal{weights[side][channel]}, kBlock));
            EXPECT_LT(maxError(output[side], expected), 1e-6) << numInputs;
        }
    }
}

/// Plays a constant through presets that are plain gains: 2, 3, and one for another rate.
class SfxFades : public testing::Test {
protected:
    SfxFades() {
        host.prepare();
        // Fills the delay, so that each test starts at the steady gain of 2.
        play(2 * kBlock);
    }

    Signal play(size_t length, float level = 1.0f) {
        return host.render(Channels(2, Signal(length, level)))[0];
    }

    /// The last block of a fade bends, and a path that has just started is silent for one.
    void expectFade(double from, double to) {
        // Always renders a whole fade, so the next call starts with the following one. The fade is
        // linear in gain: from 2 to 0, frame 4800 is at 1.
        const Signal output = play(kFadeFrames);
        for (int frame = kBlock; frame < kFadeFrames - kBlock; frame += 100)
            ASSERT_NEAR(output[frame], std::lerp(from, to, frame / kFadeLength), 1e-5) << frame;
    }

    void expectSteady(float level) { EXPECT_LT(maxError(play(kBlock), Signal(kBlock, level)), 1e-5); }

    TestHost host{tuningWith(presetElement("Two", {{{2}}}) + presetElement("Big hall", {{{3}}}) +
                             "<Preset><Coefficients Fs='44100'/></Preset>")};
};

TEST_F(SfxFades, TheFunctionAndAPresetBothFadeOutSwapAndFadeIn) {
    EXPECT_EQ(Zelvo_SFX_loadPreset(host.handle(), 1), ZELVO_OK);
    expectFade(2, 0);
    expectFade(0, 3);
    // Selecting what is already selected must not start a fade, whether by the function or by a
    // preset.
    EXPECT_EQ(Zelvo_SFX_loadPreset(host.handle(), 1), ZELVO_OK);
    host.loadPreset("Second");
    expectSteady(3);

    host.loadPreset("Main");
    expectFade(3, 0);
    expectFade(0, 2);
    setParam(host.processor(), "selectedFilter", 1);
    expectFade(2, 0);
    expectFade(0, 3);
}

TEST_F(SfxFades, TheSwapAllocatesNothing) {
    Channels block(2, Signal(kBlock));
    const auto channels = pointers(block);
    juce::AudioBuffer<float> buffer(channels.data(), 2, kBlock);
    juce::MidiBuffer midi;
    // The first round leaves index 1 selected, so going to index 0 in the second is a real change
    // again.
    for (const bool byPreset : {true, false}) {
        if (byPreset)
            host.loadPreset("Second");
        else
            Zelvo_SFX_loadPreset(host.handle(), 0);
        // Counting starts after the request, and the loop covers the fade-out, the swap and the
        // fade-in. The buffers are made beforehand, so only the processor could allocate.
        const AllocationCounter allocations;
        for (int frame = 0; frame < 2 * kFadeFrames; frame += kBlock)
            host.processor().processBlock(buffer, midi);
        EXPECT_EQ(allocations.count(), 0);
    }
}

TEST_F(SfxFades, SwitchingCrossfadesOnceEachWay) {
    Zelvo_SFX_setEnable(host.handle(), 0);
    // Unlike a change of preset this does not pass through silence: the filtered signal blends
    // straight into the unfiltered one with gain 1.
    expectFade(2, 1);
    expectSteady(1);
    expectSteady(1);
    Zelvo_SFX_setEnable(host.handle(), 1);
    expectFade(1, 2);
    expectSteady(2);

    // Switching off cancels the fade-in that a new selection has asked for.
    Zelvo_SFX_loadPreset(host.handle(), 1);
    Zelvo_SFX_setEnable(host.handle(), 0);
    expectFade(2, 1);
    expectSteady(1);
    expectSteady(1);
}

TEST_F(SfxFades, APresetWithoutFiltersForTheRateLeavesThoseInForce) {
    // Index 2 has coefficients for 44.1 kHz only. The fades still run, but the gain returns to 2,
    // not to silence or to an unfiltered 1.
    Zelvo_SFX_loadPreset(host.handle(), 2);
    expectFade(2, 0);
    expectFade(0, 2);
}

TEST_F(SfxFades, SwitchingByPresetReplaysNoOldAudio) {
    host.loadPreset("Off");
    play(2 * kBlock);
    host.loadPreset("Main");
    // The blocks before were all ones. Anything left in the delay or the filters would be heard
    // here, so silence must come out from the very first frame, in both directions.
    EXPECT_EQ(peak(play(2 * kBlock, 0.0f)), 0);
    host.loadPreset("Off");
    EXPECT_EQ(peak(play(2 * kBlock, 0.0f)), 0);
}

TEST_F(SfxFades, ListsItsPresetsAsAnEnumeration) {
    EXPECT_TRUE(host.processor().getPresetListAsEnum("Main").contains("    SFXPresets_Main_Bighall = 1, \n"));
}

using SfxThreaded = SfxFades;

TEST_F(SfxThreaded, EndsOnTheLastPresetThatAnotherThreadLoaded) {
    std::thread loading([&] {
        // The last request is index 0, so gain 2 must win over every "Second" before it.
        for (const int index : {1, 2, 0}) {
            host.loadPreset("Second");
            EXPECT_EQ(Zelvo_SFX_loadPreset(host.handle(), index), ZELVO_OK);
        }
    });
    for (int block = 0; block < 20; ++block)
        EXPECT_TRUE(allFinite(play(kBlock)));
    loading.join();
    // Long enough for a whole fade-out and fade-in after the last request.
    play(2 * kFadeFrames);
    expectSteady(2);
}

TEST(Sfx, SilencesAChannelThatTheStreamDoesNotHave) {
    SFX2Processor processor(nullptr);
    // One input but two outputs. The block is twice the delay, so the last frame already shows the
    // input, while the second channel's ones must be overwritten with zeros.
    processor.setPlayConfigDetails(1, 2, 48000, 2 * kBlock);
    processor.prepareToPlay(48000, 2 * kBlock);
    Channels samples(2, Signal(2 * kBlock, 1.0f));
    juce::AudioBuffer<float> buffer(pointers(samples).data(), 2, 2 * kBlock);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    EXPECT_EQ(samples[0].back(), 1);
    EXPECT_EQ(peak(samples[1]), 0);
}

TEST(Sfx, RefusesAProjectWithATapThatCouldNotStayFiniteAndSaysWhich) {
    // Must exist before the host, to catch errors logged while the project loads.
    const LogCapture log;
    TestHost host(tuningWith(presetElement("Loud", {{{1, 3e38f}, {0}}})));
    host.prepare();
    int count = -1;
    EXPECT_EQ(Zelvo_SFX_getNumberOfPresets(host.handle(), &count), ZELVO_OK);
    // One unusable tap rejects the whole project, not just its preset. The count starts at -1, so
    // 0 must have been written.
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.contains(kLogError, "SFX cannot use the project 'SFX/project.xml'"));
    EXPECT_TRUE(allFinite(host.render(noises(2, 4 * kBlock))[0]));
}

TEST(SfxFunctions, AnswerEveryCallWithItsCode) {
    const TestHost host(tuningWith(presetElement("", {{{2}}}) + presetElement("Big hall", {{{3}}})));
    const TestHost without({.types = {"Delay"}});
    ZelvoObj* sfx = host.handle();
    int enabled = -1;
    int count = -1;
    int selection = -1;
    char empty[4] = "x";
    char cut[4] = "";
    // The entries of a braced list are evaluated from top to bottom, so the calls run in this
    // order and later ones see what earlier ones set. Where several arguments are bad, the
    // expected code shows which check comes first: a null handle is reported as such by three
    // getters, but getLoadedPreset objects to its null result pointer first.
    const std::pair<ZelvoErrorCode, ZelvoErrorCode> calls[] = {
        {Zelvo_SFX_getEnable(nullptr, nullptr), ZELVO_ERROR_INVALID_HANDLE},
        {Zelvo_SFX_getNumberOfPresets(nullptr, nullptr), ZELVO_ERROR_INVALID_HANDLE},
        {Zelvo_SFX_enumPresets(nullptr, 0, nullptr, 0), ZELVO_ERROR_INVALID_HANDLE},
        {Zelvo_SFX_getLoadedPreset(nullptr, nullptr), ZELVO_ERROR_PARAMETER},
        {Zelvo_SFX_getEnable(without.handle(), nullptr), ZELVO_ERROR_PARAMETER},
        {Zelvo_SFX_enumPresets(without.handle(), 0, nullptr, 4), ZELVO_ERROR_PARAMETER},
        {Zelvo_SFX_loadPreset(without.handle(), 0), ZELVO_ERROR_NOT_AVAILABLE},
        {Zelvo_SFX_setEnable(sfx, 0), ZELVO_OK},
        {Zelvo_SFX_getEnable(sfx, &enabled), ZELVO_OK},
        {Zelvo_SFX_getNumberOfPresets(sfx, &count), ZELVO_OK},
        {Zelvo_SFX_enumPresets(sfx, 0, empty, 4), ZELVO_OK},
        {Zelvo_SFX_enumPresets(sfx, 1, cut, 4), ZELVO_OK},
        {Zelvo_SFX_enumPresets(sfx, 0, cut, 0), ZELVO_ERROR_BUFFER_TOO_SMALL},
        {Zelvo_SFX_enumPresets(sfx, -1, cut, 4), ZELVO_ERROR_INDEX_OUT_OF_RANGE},
        {Zelvo_SFX_loadPreset(sfx, 1), ZELVO_OK},
        {Zelvo_SFX_loadPreset(sfx, 2), ZELVO_ERROR_INDEX_OUT_OF_RANGE},
        {Zelvo_SFX_loadPreset(sfx, -1), ZELVO_ERROR_INDEX_OUT_OF_RANGE},
        {Zelvo_SFX_getLoadedPreset(sfx, &selection), ZELVO_OK},
    };
    for (size_t call = 0; call < std::size(calls); ++call)
        EXPECT_EQ(calls[call].first, calls[call].second) << "call " << call;
    // The two refused selections, 2 and -1, must leave index 1 selected. It is reported without
    // any audio having been played.
    EXPECT_EQ(std::tuple(enabled, count, selection), std::tuple(0, 2, 1));
    EXPECT_STREQ(empty, "");
    // "Big hall" is cut to three characters and a terminator, which still counts as success. The
    // later refused calls leave the text alone.
    EXPECT_STREQ(cut, "Big");
}

} // namespace
