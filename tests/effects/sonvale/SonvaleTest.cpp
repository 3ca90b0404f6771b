/*
 * Runs Sonvale inside a test host and judges it mostly by what becomes of a constant 1, so that an
 * output sample is the gain in force. The helpers build filter files with known gains, start()
 * prepares a host with them as assets, and gains(), settledGain() and expectFade() render the next
 * stretch of one continuous stream. Because the stream goes on between calls, the order of loads
 * and renders within a test matters. The tests cover convolution, fades, latency, volume
 * compensation, custom filters, refusals, allocation while processing, the exported functions and
 * loading from a second thread.
 */
#include "dsp/taps/TapCoding.h"
#include "effects/sonvale/SonvaleProcessor.h"
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/effects/sonvale/QuavText.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/Reference.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>

#include <cmath>
#include <thread>
#include <tuple>

namespace {

using namespace zelvo::test;

constexpr size_t kBlock = TestHost::kEngineBlock;
// In frames, which is 0.2 s at 48 kHz. Ten engine blocks of 1024 make 10240 frames, so a fade ends
// inside the tenth block and the next one can begin with the eleventh.
constexpr size_t kFadeLength = 9600;
constexpr size_t kFadeBlocks = 10;

// Packs the taps as binary, so the gains that the tests compare exactly do not pass through
// decimal text.
std::string fir(const Signal& taps) {
    return "<FIR isBinaryData='1' NbrOfTaps='" + std::to_string(taps.size()) + "'>" +
           zelvo::tapsToBase64(taps).toStdString() + "</FIR>";
}

/// Multiplies by `gain` at 48 kHz; by half of it in the other phase, and by a quarter at 44.1 kHz.
std::string gainFile(float gain, const std::string& header = "") {
    // The first block takes its minimum phase from the default attributes of quavBlock(). A gain
    // of 2 thus gives 2 or 1 at 48 kHz, depending on the phase, and 0.5 at 44.1 kHz.
    return quavFile(quavChannel(quavBlock(fir({gain})) + quavBlock(fir({gain / 2}), "Fs='48000'") +
                                quavBlock(fir({gain / 4}), "Fs='44100'")),
                    "ChannelCount='1' " + header);
}

// Item b does not parse and is not listed, so the filter indices are 0 for a, 1 for c and 2 for d.
// The gain of c is -1 x 0.25 = -0.25. The impulse in d sits at tap 5, which adds 5 samples to the
// latency.
const AssetFiles kFiles{{"Sonvale/a", gainFile(0.5f, "ProjectName='Half'")},
                        {"Sonvale/b", "no filter"},
                        {"Sonvale/c", gainFile(-1, "ProjectName='Invert' filterGain='0.25'")},
                        {"Sonvale/d", quavFile(quavChannel(quavBlock(fir(impulse(4096, 5)))))}};

TestHost start(const std::string& attributes = "selectedFilterPath='Sonvale/a'",
               const AssetFiles& files = kFiles) {
    TestHost host({.types = {"Sonvale"},
                   .preset = "<Sonvale " + attributes + "/>",
                   .assets = files,
                   .otherPresets = {{"Long", "<Sonvale selectedFilterPath='Sonvale/d'/>"},
                                    {"Off", "<Sonvale isEnabled='0' compensateBypassGoin='1'/>"},
                                    {"On", "<Sonvale/>"}}});
    host.prepare();
    return host;
}

/// What becomes of a constant 1 on the second channel.
Signal gains(TestHost& host, size_t blocks) {
    return host.render(Channels(2, Signal(blocks * kBlock, 1.0f)))[1];
}

// Long enough for a fade out, a fade in and one block more, 21 blocks in all; the last sample is
// then past both fades.
float settledGain(TestHost& host) {
    return gains(host, 2 * kFadeBlocks + 1).back();
}

// Uses up exactly ten blocks, so two calls in a row check a fade out and the fade in that follows
// it. From 0.5 to 0, frame 4500 should read 0.5 x (1 - 4500 / 9600) = 0.265625. Equal ends check
// that no fade happens at all.
void expectFade(TestHost& host, double from, double to) {
    const Signal actual = gains(host, kFadeBlocks);
    for (size_t frame = 0; frame < kFadeLength - kBlock; frame += 500)
        ASSERT_NEAR(actual[frame], std::lerp(from, to, static_cast<double>(frame) / kFadeLength), 1e-5)
            << frame;
    EXPECT_NEAR(actual.back(), to, 1e-3);
}

// The export takes enciphered data with an explicit size, so the text is enciphered here first.
ZelvoErrorCode loadCustom(const TestHost& host, const std::string& xml) {
    const std::string data = encipher(xml);
    return Zelvo_Sonvale_loadCustomFilter(host.handle(), static_cast<int>(data.size()), data.data());
}

TEST(Sonvale, ConvolvesEachChannelWithItsTapsAndSections) {
    // The same section as in the file below, in another order: b0, b1, b2, a1, a2 here, but a1,
    // a2, b0, b1 there.
    const ReferenceBiquad section{0.25, -0.125, 0, -0.5, 0.25};
    // The delay that the convolution adds depends on the number of taps: none for 255, 128 samples
    // for 256 and 1024 for 5000.
    for (const auto& [numTaps, delay] : {std::pair<size_t, size_t>{255, 0}, {256, 128}, {5000, 1024}}) {
        const Channels taps{noise(numTaps, 0.05, 1), noise(numTaps, 0.05, 2)};
        const std::string file = quavFile(
            quavChannel(quavBlock(fir(taps[0]), "Fs='48000' LatencySamples='10'")) +
                quavChannel(quavBlock(fir(taps[1]) + "<IIR><section>-0.5 0.25 0.25 -0.125</section></IIR>",
                                      "Topology='FIIR' Fs='48000' LatencySamples='21'")),
            "ChannelCount='2'");
        TestHost host = start("selectedFilterPath='Sonvale/x'", {{"Sonvale/x", file}});
        // The channels claim latencies of 10 and 21, and the host is told their mean rounded down:
        // 31 / 2 = 15.
        EXPECT_EQ(static_cast<size_t>(host.latency()), kBlock + delay + 15);

        const Channels input{noise(7 * kBlock, 1, 3), noise(7 * kBlock, 1, 4)};
        const Channels output = host.render(input);
        EXPECT_LT(maxError(output[0], convolve(input[0], taps[0], delay)), 1e-5 * peak(output[0])) << numTaps;
        // The section works beside the taps, not after them: it gets the input delayed by the
        // number of taps, and its output is added to the convolution.
        auto expected = filter(delayed(input[1], delay + numTaps), {section});
        std::ranges::transform(expected, convolve(input[1], taps[1], delay), expected.begin(), std::plus());
        EXPECT_LT(maxError(output[1], expected), 1e-5 * peak(output[1])) << numTaps;

        // The host's block size must not change a single bit. 3079 is three engine blocks and 7
        // frames, so pieces straddle the engine's boundaries, and the last piece is cut to the
        // 1010 frames that remain of 7168.
        for (const int length : {1, 1023, 3079}) {
            // Each pass has to start from cleared history, or the tail of the previous one would
            // spoil the exact comparison.
            Zelvo_reset(host.handle());
            Channels pieces = input;
            juce::MidiBuffer midi;
            for (int done = 0, total = 7 * kBlock; done < total; done += length) {
                juce::AudioBuffer<float> piece(pointers(pieces).data(), 2, done,
                                               std::min(length, total - done));
                host.processor().processBlock(piece, midi);
            }
            EXPECT_TRUE(pieces == output) << numTaps << " taps in blocks of " << length;
        }
    }
}

TEST(Sonvale, ChangesItsFilterBetweenAFadeOutAndAFadeIn) {
    TestHost host = start();
    // Filter 0 is already the selected one, so the call succeeds and the sound goes on without a
    // fade.
    EXPECT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), 0), ZELVO_OK);
    expectFade(host, 0.5, 0.5);
    EXPECT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), 1), ZELVO_OK);
    expectFade(host, 0.5, 0);
    expectFade(host, 0, -0.25);
}

TEST(Sonvale, LoadingTheSelectedFilterAgainFadesOverToItsItemAsItNowReads) {
    TestHost host = start();
    auto& sonvale = host.processor<SonvaleProcessor>();
    sonvale.getAssets()->writeText("Sonvale/a", gainFile(2));
    // The export leaves a filter that is already loaded alone, even though its item has changed;
    // the processor's own loadFilter() below reads the item anew.
    EXPECT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), 0), ZELVO_OK);
    expectFade(host, 0.5, 0.5);

    EXPECT_EQ(sonvale.loadFilter(0), 0);
    expectFade(host, 0.5, 0);
    expectFade(host, 0, 2);
    EXPECT_EQ(sonvale.getLoadedFilter(), 0);

    // An item that no longer reads leaves the filter as it was last read, and still fades.
    sonvale.getAssets()->writeText("Sonvale/a", "no filter");
    EXPECT_EQ(sonvale.loadFilter(0), 0);
    expectFade(host, 2, 0);
    expectFade(host, 0, 2);
}

TEST(Sonvale, CrossfadesWithTheBypassOnlyWhenItHasAFilter) {
    TestHost host = start();
    Zelvo_Sonvale_setEnable(host.handle(), 0);
    // Switching off blends straight from the filter to the bypass within one fade, without passing
    // through silence as a change of filter does.
    expectFade(host, 0.5, 1);
    expectFade(host, 1, 1);
    Zelvo_Sonvale_setEnable(host.handle(), 1);
    expectFade(host, 1, 0.5);

    // With no filter the bypass path plays in either state, so switching leaves the gain at the
    // bypass multiplicator.
    TestHost empty = start("bypassMultiplicator='0.5'");
    for (const int enable : {0, 1}) {
        Zelvo_Sonvale_setEnable(empty.handle(), enable);
        expectFade(empty, 0.5, 0.5);
    }
}

TEST(Sonvale, ReportsNoLatencyAndKeepsNoSoundWhileSwitchedOff) {
    TestHost host = start("selectedFilterPath='Sonvale/d'");
    Zelvo_Sonvale_setEnable(host.handle(), 0);
    // The latency changes with the switch itself, before another block is rendered.
    EXPECT_EQ(host.latency(), 1024);
    settledGain(host);
    Zelvo_Sonvale_setEnable(host.handle(), 1);
    // The engine's block, the delay of a convolution with 4096 taps, and the position of the
    // impulse.
    EXPECT_EQ(host.latency(), 1024 + 1024 + 5);
    // Silence goes in, so anything heard would be left over from the constant 1 played before.
    EXPECT_EQ(peak(host.render(Channels(2, Signal(2 * kBlock)))[0]), 0);

    // These presets name no filter, so they build no new convolvers.
    settledGain(host);
    host.loadPreset("Off");
    settledGain(host);
    host.loadPreset("On");
    EXPECT_EQ(peak(host.render(Channels(2, Signal(2 * kBlock)))[0]), 0);
}

TEST(Sonvale, TakesItsPhaseFromTheFileUnlessTheHostSetsIt) {
    // A preset or a state sets "minphase" without a hook, so the file's preference chooses, and then shows.
    TestHost host = start("selectedFilterPath='Sonvale/a' minphase='0'");
    EXPECT_EQ(settledGain(host), 0.5f);
    EXPECT_TRUE(saveXml(host.processor()).getBoolAttribute("minphase"));
    // Set as a parameter, the phase does take effect: the block without MinPhase has half the
    // gain, 0.25 instead of 0.5.
    setParam(host.processor(), "minphase", 0);
    EXPECT_EQ(settledGain(host), 0.25f);
    // The parameter is in decibels, so a factor of 2 goes in as about 6.02. The very first frame
    // already has 0.25 x 2 = 0.5.
    setParam(host.processor(), "filterMultiplicator", toDb(2));
    EXPECT_NEAR(gains(host, 1).front(), 0.5, 1e-5);
    EXPECT_EQ(host.processor().getParameterText(2).toStdString(), "6.02 dB");
}

TEST(Sonvale, CompensationHoldsBothPathsAtTheVolumeOrAbove) {
    TestHost host =
        start("selectedFilterPath='Sonvale/c' bypassMultiplicator='0.2' compensateBypassGoin='1'");
    // At volume 1 the file's gain of 0.25 is raised to 1, and the tap of -1 gives the sign.
    EXPECT_NEAR(gains(host, 1).front(), -1, 1e-5);
    Zelvo_setVolume(host.handle(), 0.1f);
    const Signal ramp = gains(host, 2);
    // At volume 0.1 the file's 0.25 is the larger and applies again. The change is spread over one
    // block, so its middle lies halfway between -1 and -0.25, at -0.625.
    EXPECT_NEAR(ramp[kBlock / 2], -0.625, 1e-5);
    EXPECT_NEAR(ramp.back(), -0.25, 1e-5);
    Zelvo_setVolume(host.handle(), 0.3f);
    Zelvo_Sonvale_setEnable(host.handle(), 0);
    // The bypass follows the same rule: the larger of its multiplicator 0.2 and the volume 0.3.
    EXPECT_NEAR(settledGain(host), 0.3, 1e-5);

    // This host names no filter, so the bypass plays, raised from 0.2 to the volume of 1.
    EXPECT_NEAR(gains(host = start("bypassMultiplicator='0.2' compensateBypassGoin='1'"), 1).front(), 1,
                1e-5);
}

TEST(Sonvale, CompensationStartsAStreamAtTheVolumeWithoutARamp) {
    // Without a filter only the bypass path plays; with "c" the filter path at -1 x 0.25.
    for (const auto& [path, gain] : {std::pair{"", 0.2}, {"Sonvale/c", -0.25}}) {
        for (const bool seek : {false, true}) {
            SCOPED_TRACE(testing::Message() << path << (seek ? ", after a reset" : ", after prepare"));
            TestHost host = start("selectedFilterPath='" + std::string(path) +
                                  "' bypassMultiplicator='0.2' compensateBypassGoin='1'");
            // These blocks leave the gain at 0.5. Without the reset, the block checked below would
            // ramp down from there.
            if (seek) {
                gains(host, 1);
                Zelvo_setVolume(host.handle(), 0.5f);
                gains(host, 1);
                Zelvo_reset(host.handle());
            }
            // Set after the prepare or reset but before the first block, which must hold the final
            // gain from its first frame to its last. Both 0.2 and 0.25 exceed this volume, so they
            // apply unraised.
            Zelvo_setVolume(host.handle(), 0.1f);
            EXPECT_LT(maxError(gains(host, 1), Signal(kBlock, static_cast<float>(gain))), 1e-6);
        }
    }
}

TEST(Sonvale, ANewMultiplicatorDoesNotDisturbAGainThatCompensationHolds) {
    TestHost host = start("isEnabled='0' bypassMultiplicator='0.2' compensateBypassGoin='1'");
    // The two presets differ in their bypass multiplicator, but the volume of 1 holds the gain, so
    // no dip may show while they change.
    for (const char* preset : {"Off", "Main"}) {
        host.loadPreset(preset);
        EXPECT_LT(maxError(gains(host, 2), Signal(2 * kBlock, 1.0f)), 1e-5) << preset;
    }
}

TEST(Sonvale, ACustomFilterLastsUntilItIsClearedOrTheListedOneIsLoadedAgain) {
    TestHost host = start("");
    ASSERT_EQ(loadCustom(host, gainFile(2)), ZELVO_OK);
    EXPECT_EQ(settledGain(host), 2);
    Zelvo_releaseResources(host.handle());
    host.prepare(44100);
    // The custom filter survives the new sample rate, where its 44.1 kHz block gives 2 / 4 = 0.5,
    // and it plays from the first frame without a fade.
    EXPECT_EQ(gains(host, 1).front(), 0.5f);

    host.prepare(48000);
    Zelvo_Sonvale_loadFilter(host.handle(), 0);
    // Size 0 with a null pointer clears the custom filter. The listed filter chosen just before
    // does not take over: the bypass plays at 1 until a filter is loaded again.
    EXPECT_EQ(Zelvo_Sonvale_loadCustomFilter(host.handle(), 0, nullptr), ZELVO_OK);
    EXPECT_EQ(settledGain(host), 1);
    Zelvo_Sonvale_loadFilter(host.handle(), 0);
    EXPECT_EQ(settledGain(host), 0.5f);
    ASSERT_EQ(loadCustom(host, gainFile(2)), ZELVO_OK);
    // Index 0 was loaded before, but the custom filter came in between, so this call has to bring
    // the listed filter back.
    Zelvo_Sonvale_loadFilter(host.handle(), 0);
    EXPECT_EQ(settledGain(host), 0.5f);
}

TEST(Sonvale, TakesAFilterThatClaimsALatencyPastItsTaps) {
    // Filters of four taps, told apart by their gains.
    const auto claiming = [](float gain, int latency, const std::string& name) {
        return quavFile(quavChannel(quavBlock(fir({gain, 0, 0, 0}),
                                              "Fs='48000' LatencySamples='" + std::to_string(latency) + "'")),
                        "ChannelCount='1' ProjectName='" + name + "'");
    };
    TestHost host =
        start("selectedFilterPath='Sonvale/a'", {{"Sonvale/a", claiming(2, 5, "Five")},
                                                 {"Sonvale/b", claiming(3, 100, "Hundred")},
                                                 {"Sonvale/c", gainFile(0.5f, "ProjectName='Half'")}});
    int count = 0;
    ASSERT_EQ(Zelvo_Sonvale_getNumberOfFilters(host.handle(), &count), ZELVO_OK);
    EXPECT_EQ(count, 3);
    char name[16];
    ASSERT_EQ(Zelvo_Sonvale_enumFilters(host.handle(), 1, name, sizeof name), ZELVO_OK);
    EXPECT_STREQ(name, "Hundred");
    EXPECT_EQ(settledGain(host), 2);
    EXPECT_EQ(host.latency(), 1024 + 5);
    // The claimed latency is reported as it stands, even 100 for four taps. The last filter claims
    // none and has its single tap at 0.
    for (const auto& [index, gain, latency] : {std::tuple{1, 3.0f, 100}, {2, 0.5f, 0}}) {
        ASSERT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), index), ZELVO_OK);
        EXPECT_EQ(settledGain(host), gain) << index;
        EXPECT_EQ(host.latency(), 1024 + latency) << index;
    }

    EXPECT_EQ(loadCustom(host, claiming(4, 5, "Custom")), ZELVO_OK);
    EXPECT_EQ(settledGain(host), 4);
    EXPECT_EQ(host.latency(), 1024 + 5);
}

TEST(Sonvale, RefusesAFilterWhoseCoefficientsCouldDriveTheSoundOutOfRange) {
    // A section is a1, a2, b0, b1 for (b0 + b1 z^-1) / (1 + a1 z^-1 + a2 z^-2).
    const auto withSection = [](const std::string& section) {
        return quavFile(quavChannel(quavBlock(fir({1}) + "<IIR><section>" + section + "</section></IIR>",
                                              "Fs='48000' MinPhase='1' Topology='FIIR'")));
    };
    // The section named pole has a1 = -1.5, so its impulse response grows as 1, 1.5, 2.25 and so
    // on. The tap and the gain of 3e38 are still finite floats, so checking for infinity would let
    // them through.
    const std::pair<const char*, std::string> files[] = {
        {"Sonvale/loud", withSection("[1e30 1e30 1e30 1e30]")},
        {"Sonvale/pole", withSection("[-1.5 0 1 0]")},
        {"Sonvale/tap", quavFile(quavChannel(quavBlock(fir({0.5f, 3e38f}))))},
        {"Sonvale/gain", gainFile(1, "filterGain='3e38'")},
    };
    AssetFiles assets{{"Sonvale/a", kFiles.at("Sonvale/a")}};
    for (const auto& [path, file] : files)
        assets[path] = file;

    // Has to exist before the host, because the listed filters are read, and their errors logged,
    // while the host starts.
    const LogCapture log;
    TestHost host = start("selectedFilterPath='Sonvale/a'", assets);
    int count = 0;
    EXPECT_EQ(Zelvo_Sonvale_getNumberOfFilters(host.handle(), &count), ZELVO_OK);
    EXPECT_EQ(count, 1);
    for (const auto& [path, file] : files) {
        EXPECT_TRUE(log.contains(kLogError, "Sonvale cannot use the filter '" + std::string(path) + "'"));
        EXPECT_EQ(loadCustom(host, file), ZELVO_ERROR_FAILED) << path;
    }
    EXPECT_TRUE(log.contains(kLogError, "Sonvale cannot use the custom filter"));
    // The failed custom loads leave the listed filter playing.
    EXPECT_EQ(settledGain(host), 0.5f);
}

TEST(Sonvale, ACustomFilterWithNothingToBuildLetsTheSoundPassAsWhenSwitchedOff) {
    // No channel, one without blocks, none to build, and none for 48 kHz.
    const std::string files[] = {
        quavFile("", "ChannelCount='2'"), quavFile(quavChannel("")),
        quavFile(quavChannel(quavBlock(fir({1}))), "ChannelCount='0' filterGain='2'"),
        quavFile(quavChannel(quavBlock(fir({1}), "Fs='44100'")))};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        TestHost host = start("selectedFilterPath='Sonvale/c' bypassMultiplicator='0.5'");
        EXPECT_EQ(settledGain(host), -0.25f);
        ASSERT_EQ(loadCustom(host, file), ZELVO_OK);
        // The file is accepted, but with nothing to convolve the bypass multiplicator sets the
        // gain. The selected index still names the listed filter, as checked below.
        EXPECT_EQ(settledGain(host), 0.5f);
        EXPECT_EQ(host.latency(), 1024) << "the engine's block alone";
        int selected = -1;
        EXPECT_EQ(Zelvo_Sonvale_getLoadedFilter(host.handle(), &selected), ZELVO_OK);
        EXPECT_EQ(selected, 1);
    }
}

TEST(Sonvale, RefusesACustomFilterThatCountsItsChannelsBeyondInt) {
    // Neither wrapped round to a count that loads (0 or 1) nor read otherwise on another architecture.
    for (const char* count : {"4294967296", "4294967297", "-4294967295"}) {
        TestHost host = start();
        const std::string file =
            quavFile(quavChannel(quavBlock(fir({2}))), "ChannelCount='" + std::string(count) + "'");
        EXPECT_EQ(loadCustom(host, file), ZELVO_ERROR_FAILED) << count;
        EXPECT_EQ(settledGain(host), 0.5f) << count << ": the listed filter plays on";
    }
}

TEST(Sonvale, NoBlockHasToBuildTheFilterThatWasLoaded) {
    // The same long filter arrives by a preset, by its index and as custom data.
    const std::function<void(TestHost&)> loads[]{
        [](TestHost& host) { host.loadPreset("Long"); },
        [](TestHost& host) { Zelvo_Sonvale_loadFilter(host.handle(), 2); },
        [](TestHost& host) { loadCustom(host, kFiles.at("Sonvale/d")); }};
    for (const auto& load : loads) {
        TestHost host = start();
        load(host);
        Channels audio(2, Signal((kFadeBlocks + 1) * kBlock));
        std::vector<float*> channels = pointers(audio);
        // Counts from here on, so the buffers are made beforehand and the block is processed
        // through the export directly. Eleven blocks reach past the fade out, to where the new
        // filter takes over.
        const AllocationCounter allocations;
        Zelvo_processBlock(host.handle(), channels.data(), channels.data(), (kFadeBlocks + 1) * kBlock);
        EXPECT_EQ(allocations.count(), 0);
        EXPECT_EQ(host.latency(), 1024 + 1024 + 5);
    }
}

/// The phase that the host sets stays with the listed filter, so a filter made ahead must be made for it.
TEST(Sonvale, NoBlockHasToBuildAListedFilterWhosePhaseTheHostSet) {
    const std::function<void(TestHost&)> loads[]{
        [](TestHost& host) { host.loadPreset("Long"); },
        [](TestHost& host) {
            // With the item unreadable, the filter has to come from what was read earlier, and
            // still without building it in the block.
            host.processor<SonvaleProcessor>().getAssets()->writeText("Sonvale/d", "no filter");
            Zelvo_Sonvale_loadFilter(host.handle(), 2);
        }};
    for (const auto& load : loads) {
        TestHost host = start("selectedFilterPath='Sonvale/d'");
        // The phase is set while the long filter is loaded. Going to filter 0 and settling there
        // makes the load below a real change back to it.
        setParam(host.processor(), "minphase", 0);
        settledGain(host);
        Zelvo_Sonvale_loadFilter(host.handle(), 0);
        settledGain(host);
        load(host);
        Channels audio(2, Signal((kFadeBlocks + 1) * kBlock));
        std::vector<float*> channels = pointers(audio);
        const AllocationCounter allocations;
        Zelvo_processBlock(host.handle(), channels.data(), channels.data(), (kFadeBlocks + 1) * kBlock);
        EXPECT_EQ(allocations.count(), 0);
        EXPECT_EQ(host.latency(), 1024 + 1024 + 5);
    }
}

/// A file may lack a block for the rate in only some of its channels.
TEST(Sonvale, ACustomFilterFiltersTheChannelsBeforeOneWithoutABlockForTheRate) {
    TestHost host = start();
    const std::string file =
        quavFile(quavChannel(quavBlock(fir({0.25f}))) + quavChannel(quavBlock(fir({2}), "Fs='44100'")),
                 "ChannelCount='2'");
    ASSERT_EQ(loadCustom(host, file), ZELVO_OK);
    const Channels output = host.render(Channels(2, Signal((2 * kFadeBlocks + 1) * kBlock, 1.0f)));
    EXPECT_EQ(output[0].back(), 0.25f);
    // The second channel has taps for 44.1 kHz alone, so at 48 kHz it passes at the bypass gain.
    EXPECT_EQ(output[1].back(), 1.0f);
}

TEST(Sonvale, SavesItsFiltersWithTheirChanges) {
    ZelvoPluginProcessorMemoryAssets assets;
    assets.writeText("Sonvale/a", kFiles.at("Sonvale/a"));
    SonvaleProcessor sonvale(&assets);
    sonvale.loadFilter(0);
    setParam(sonvale, "minphase", 0);
    sonvale.saveFilters();
    EXPECT_THAT(assets.readText("Sonvale/a").toStdString(), testing::HasSubstr("minphasePrefered=\"0\""));
    // A second processor reads the same assets, which shows that the saved file can still be
    // listed under its project name.
    EXPECT_THAT(SonvaleProcessor(&assets).getPresetListAsEnum("L").toStdString(),
                testing::HasSubstr("ZelvoSVFilters_L_Half = 0"));
}

TEST(SonvaleExports, ListFiltersAndRefuseWhatCannotBeLoaded) {
    TestHost host = start();
    ZelvoObj* handle = host.handle();
    int value = 0;
    char name[8] = "";
    EXPECT_EQ(Zelvo_Sonvale_getNumberOfFilters(handle, &value), ZELVO_OK);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(Zelvo_Sonvale_getEnable(handle, &value), ZELVO_OK);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Zelvo_Sonvale_enumFilters(handle, 1, name, 8), ZELVO_OK);
    EXPECT_STREQ(name, "Invert");

    const LogCapture log;
    const TestHost without({.types = {"VolumeCtrl"}});
    const std::string truncated = "<FIR NbrOfTaps='2' isBinaryData='1'>AAAAAA==</FIR>";
    // The codes that recur are 1 for a file that cannot be loaded, 2 for bad parameters, and 3 for
    // an index out of range. Parameters are checked before the handle: the first row has both
    // wrong and gives 2. A null pointer of size 0 is a valid request to clear, so that row gets as
    // far as the null handle and gives 10. The truncated file is refused here, although QuavFilter
    // itself would read it without the short block.
    const std::pair<ZelvoErrorCode, int> results[]{
        {Zelvo_Sonvale_enumFilters(nullptr, 0, nullptr, 8), 2},
        {Zelvo_Sonvale_enumFilters(handle, 3, name, 8), 3},
        {Zelvo_Sonvale_loadFilter(handle, -1), 3},
        {Zelvo_Sonvale_loadFilter(handle, 3), 3},
        {Zelvo_Sonvale_loadFilter(without.handle(), 0), 6},
        {Zelvo_Sonvale_loadCustomFilter(handle, -1, name), 2},
        {Zelvo_Sonvale_loadCustomFilter(handle, 8, name), 2},
        {Zelvo_Sonvale_loadCustomFilter(nullptr, 0, nullptr), 10},
        {loadCustom(host, "<Other><Quav/></Other>"), 1},
        {loadCustom(host, "<zelvo/>"), 1},
        {loadCustom(host, quavFile(quavChannel(quavBlock(truncated)))), 1}};
    for (const auto& result : results)
        EXPECT_EQ(result.first, result.second) << "row " << &result - results;
    EXPECT_TRUE(log.contains(kLogError, "): [2]:error: parameter"));
    EXPECT_TRUE(log.contains(kLogError, "): [10]:invalid handle"));
    // A host without Sonvale gets its code back, but nothing is logged for it.
    EXPECT_FALSE(log.contains(kLogError, "[6]"));

    EXPECT_EQ(Zelvo_Sonvale_getLoadedFilter(handle, &value), ZELVO_OK);
    EXPECT_EQ(value, 0);
    // None of the refused calls may have touched the filter that was playing.
    expectFade(host, 0.5, 0.5);
}

TEST(SonvaleThreaded, EndsOnTheLastFilterThatAnotherThreadLoaded) {
    TestHost host = start();
    std::thread loading([&] {
        EXPECT_EQ(loadCustom(host, gainFile(2)), ZELVO_OK);
        for (const int index : {2, 0, 2, 1})
            EXPECT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), index), ZELVO_OK);
    });
    // Renders while the other thread is loading. Which filter a block meets depends on timing, so
    // the samples are merely required to be finite.
    for (int block = 0; block < 40; ++block)
        EXPECT_TRUE(allFinite(gains(host, 1)));
    // Joining first makes sure that the final load, index 1 with a gain of -0.25, has been made
    // before the settled gain is taken.
    loading.join();
    EXPECT_EQ(settledGain(host), -0.25f);
}

TEST(SonvaleThreaded, APresetCanBeLoadedWhileAnotherThreadReadsItsFilterAgain) {
    TestHost host = start();
    int longIndex = -1;
    ASSERT_EQ(Zelvo_getPresetIndexFromName(host.handle(), "Long", &longIndex), ZELVO_OK);
    const int longFilter = 2; // Sonvale/b lists no filter
    // Alternates between the filter that the preset also names and filter 0, so both threads keep
    // asking for the same filter. No final gain is checked, since either thread may come last.
    std::thread reading([&] {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(Zelvo_Sonvale_loadFilter(host.handle(), i % 2 == 0 ? longFilter : 0), ZELVO_OK);
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Zelvo_loadPreset(host.handle(), longIndex), ZELVO_OK);
        EXPECT_TRUE(allFinite(gains(host, 1)));
    }
    reading.join();
}

} // namespace
