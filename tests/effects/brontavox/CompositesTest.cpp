/*
 * Runs the Brontavox effects as whole chains inside a test host and checks what their stages do
 * together. `start` builds a prepared instance from preset text and example assets; the tests then
 * change presets, volume or switches and compare the sound with the reported latency. Where an
 * effect should be transparent, `expectPureDelay` demands the input back, late by exactly that
 * latency. Further tests cover band dynamics, refused banks, the bass path and the limiter.
 */
#include "effects/brontavox/Brontavox2Processor.h"
#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/effects/brontavox/stages/BankTesting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/Examples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using namespace zelvo::test;

constexpr int kBlock = TestHost::kEngineBlock;
constexpr double kRate = 48000;
/// Of the examples' filter banks.
constexpr int kBankDelay = 255;
constexpr char kSixBands[] = "<BandsplitPlugin selectedFilterPath='Brontavox/SixBands.xml'/>";
constexpr char kFiveBands[] = "<BandsplitPlugin selectedFilterPath='Brontavox2/FiveBands.xml'/>";
constexpr char kBassBands[] = "<BandsplitPlugin:2 selectedFilterPath='Brontavox2/BassBands.xml'/>";

std::string element(const std::string& tag, const std::string& children, const std::string& attributes = "") {
    return "<" + tag + " " + attributes + ">" + children + "</" + tag + ">";
}

/// A prepared stereo instance with the example's assets. `other` is the preset "Other".
TestHost start(const std::string& type, const std::string& children, const std::string& attributes = "",
               const std::string& other = "") {
    // The "Other" preset is registered even when its text is empty, so only tests that pass a text
    // should load it.
    TestHost host({.types = {type},
                   .preset = element(type, children, attributes),
                   .assets = loadExample(type).tuning.assets,
                   .otherPresets = {{"Other", other}}});
    host.prepare();
    return host;
}

// Compares the last four blocks, after as many settling blocks as the caller needs to get past
// fades and old sound. The channels carry different noise, so that swapped or mixed channels would
// show. One block is taken off the latency because the host reports its own block, which the
// rendered output does not contain.
void expectPureDelay(TestHost& host, size_t settlingBlocks = 0) {
    const size_t length = (settlingBlocks + 4) * kBlock;
    const Channels input{noise(length, 0.5, 1), noise(length, 0.5, 2)};
    const Channels output = host.render(input);
    for (size_t c = 0; c < 2; ++c)
        EXPECT_LT(maxError(tail(output[c], 4 * kBlock),
                           tail(delayed(input[c], host.latency() - kBlock), 4 * kBlock)),
                  1e-5);
}

// Measures the second channel over the last four of twelve blocks, so that filters and fades have
// settled. The result is relative to the input amplitude, so 0 dB means unchanged.
double gainDbAt(TestHost& host, double frequencyHz, double amplitude = 0.1) {
    const Signal output = host.render(Channels(2, sine(12 * kBlock, frequencyHz, kRate, amplitude)))[1];
    return toDb(amplitudeAt(tail(output, 4 * kBlock), frequencyHz, kRate) / amplitude);
}

struct Splitting {
    const char* type;
    const char* bank;
};

class BothGenerations : public testing::TestWithParam<Splitting> {
protected:
    const std::string type = GetParam().type;
    const std::string bank = GetParam().bank;
};

TEST_P(BothGenerations, TheBandsAddUpToTheInputDelayedByTheLatency) {
    TestHost host = start(type, bank);
    // One block belongs to the host and one to the filter bank, which adds its own delay on top.
    EXPECT_GE(host.latency(), 2 * kBlock + kBankDelay);
    expectPureDelay(host);
}

TEST_P(BothGenerations, NoStaleBandsSoundOnceTheSplitIsOffOrEmpty) {
    const std::string disabled = juce::String(bank).replace("/>", " localEnabled='0'/>").toStdString();
    // The split can fall away in two ways: switched off with its file still named, or without any
    // file.
    for (const std::string& split : {disabled, std::string("<BandsplitPlugin/>")}) {
        TestHost host = start(type, bank, "", element(type, split));
        const int latency = host.latency();
        // Fills the bands with sound, so that anything left in them would be heard after the
        // preset change.
        host.render(Channels(2, noise(3 * kBlock)));
        host.loadPreset("Other");
        // Without the split, its block and its filter delay both leave the reported latency.
        EXPECT_EQ(host.latency(), latency - kBlock - kBankDelay);
        expectPureDelay(host, 2);
    }
}

TEST_P(BothGenerations, TheLatencyFollowsTheVolumeAndAPresetsSwitch) {
    TestHost host = start(type, bank, "", element(type, bank, "isEnabled='0'"));
    const int latency = host.latency();
    Zelvo_setVolume(host.handle(), static_cast<float>(fromDb(-65)));
    // At -65 dB the effect drops out and only the host's block remains; full volume brings the old
    // latency back.
    EXPECT_EQ(host.latency(), kBlock);
    Zelvo_setVolume(host.handle(), 1.0f);
    EXPECT_EQ(host.latency(), latency);
    expectPureDelay(host, 6);

    host.loadPreset("Other");
    EXPECT_EQ(host.latency(), kBlock);
    expectPureDelay(host);
}

INSTANTIATE_TEST_SUITE_P(, BothGenerations,
                         testing::Values(Splitting{"Brontavox", kSixBands},
                                         Splitting{"Brontavox2", kFiveBands}),
                         [](const auto& instance) { return instance.param.type; });

/// The example's tuning at 44.1 kHz, as a device maker may change its bank, and what it makes of music.
struct Played {
    int latency;
    Signal output;
};

Played playAt44100(const std::string& type, const std::string& bankPath,
                   const std::function<void(juce::String& bank)>& change) {
    // The bank text is changed before the host is built, so the effect only ever sees the changed
    // version.
    EffectExample example = loadExample(type);
    juce::String bank(example.tuning.assets.at(bankPath));
    change(bank);
    example.tuning.assets[bankPath] = bank.toStdString();
    TestHost host(example.tuning);
    host.prepare(44100, 1);
    return {host.latency(), host.render({musicLike(1, 16 * kBlock, 44100)[0]})[0]};
}

TEST(Composites, UseABankWhoseBandsClaimADelayPastTheirTaps) {
    // Each band has 511 taps and states the 255 samples by which it delays.
    const juce::String stated = "Fs=\"44100\" Type=\"LinearPhase\" AvgDelaySmpl=\"255\"";
    // Only the stated delay contains 255, so the rate and the type stay as they are. A delay of
    // 600 lies beyond the 511 taps.
    const juce::String claimed = juce::String(stated).replace("255", "600");
    for (const auto& [type, bankPath] :
         {std::pair{"Brontavox", "Brontavox/SixBands.xml"}, {"Brontavox2", "Brontavox2/FiveBands.xml"}}) {
        SCOPED_TRACE(type);
        const Played asMade = playAt44100(type, bankPath, [](juce::String&) {});
        // The split is as late as its last band says, whatever the others say.
        const Played firstBand = playAt44100(type, bankPath, [&](juce::String& bank) {
            // Replaces the first match alone, which leaves the other bands with their true delay.
            bank = bank.replaceSection(bank.indexOf(stated), stated.length(), claimed);
        });
        EXPECT_EQ(firstBand.latency, asMade.latency);
        const Played everyBand =
            playAt44100(type, bankPath, [&](juce::String& bank) { bank = bank.replace(stated, claimed); });
        // The reported latency grows by 600 - 255 = 345 samples.
        EXPECT_EQ(everyBand.latency, asMade.latency + 600 - kBankDelay);
        // A claimed delay changes what is reported but not a single sample of the sound.
        for (const Played* played : {&firstBand, &everyBand})
            EXPECT_EQ(maxError(played->output, asMade.output), 0);
    }
}

TEST(Brontavox, ItsHighPassWaitsToBeEnabledAndEachBandHasItsOwnDynamics) {
    // The second slot from the top holds 4 to 8 kHz.
    TestHost host = start(
        "Brontavox",
        std::string(kSixBands) +
            "<DynamicsPlugin:2><md><d:2 bypass='0' threshold='12' makeup='6'/></md></DynamicsPlugin:2>");
    EXPECT_NEAR(gainDbAt(host, 400), 0.0, 0.01);
    // The threshold of 12 dB is far above a tone at -20 dB, so only the makeup gain acts, and only
    // in this band.
    EXPECT_NEAR(gainDbAt(host, 6000), 6.0, 0.13);
    setParam(host.processor(), "BrontaEQ/bqs/Filter/enabled", 1);
    // The magnitude of an eighth-order Butterworth high-pass at 400 Hz. At 300 Hz, (4/3)^16 is
    // about 99.8, which gives roughly -20 dB.
    EXPECT_NEAR(gainDbAt(host, 300), -10 * std::log10(1 + std::pow(400.0 / 300, 16)), 0.05);
}

TEST(Brontavox, ABankWithATapThatCouldNotStayFiniteIsRefusedAndLogged) {
    std::vector<std::vector<FilterBankFilter>> bands(6, {bankFilter({1}, FilterPhaseType::LinearPhase, 0)});
    // Both taps are finite floats, but 3e38 leaves almost no room below the largest float, so sums
    // over loud input could overflow.
    bands[2][0].taps = {0.5f, 3e38f};
    zelvo::test::AssetFiles assets = loadExample("Brontavox").tuning.assets;
    assets["Brontavox/Loud.xml"] = bankText(bands).toStdString();
    // Must exist before the host, because the bank is refused while the instance starts.
    const LogCapture log;
    TestHost host(
        {.types = {"Brontavox"},
         .preset = element("Brontavox", "<BandsplitPlugin selectedFilterPath='Brontavox/Loud.xml'/>"),
         .assets = assets});
    host.prepare();
    EXPECT_TRUE(log.contains(kLogError, "cannot use the filter bank 'Brontavox/Loud.xml'"));
    const Channels input{noise(8 * kBlock, 1, 1), noise(8 * kBlock, 1, 2)};
    EXPECT_TRUE(allFinite(host.render(input)[0]));
    // The sound is checked again after a reset, which must not bring the refused bank back.
    EXPECT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
    EXPECT_TRUE(allFinite(host.render(input)[0]));
}

TEST(Brontavox, ItsExportedSwitchFadesToTheInput) {
    TestHost host = start("Brontavox", kSixBands);
    const Channels steady(2, Signal(4 * kBlock, 0.5f));
    int enabled = -1;
    EXPECT_EQ(Zelvo_Brontavox_getEnable(host.handle(), &enabled), ZELVO_OK);
    EXPECT_EQ(enabled, 1);
    // With the top band alone, a constant input gives silence. The switch then has to fade from 0
    // to 0.5, which makes the fade visible.
    setParam(host.processor(), "BandsplitPlugin/filterbankBand/solo", 1);
    host.render(steady);

    EXPECT_EQ(Zelvo_Brontavox_setEnable(host.handle(), 0), ZELVO_OK);
    EXPECT_EQ(Zelvo_Brontavox_getEnable(host.handle(), &enabled), ZELVO_OK);
    EXPECT_EQ(enabled, 0);
    // The latency changes at once, although the sound is still fading.
    EXPECT_EQ(host.latency(), kBlock);
    const Signal fade = host.render(steady)[0];
    // Sample 1200 is the middle of the fade, halfway between 0 and 0.5.
    EXPECT_NEAR(fade[1200], 0.25, 1e-3);
    EXPECT_EQ(fade.back(), 0.5f);

    // With both arguments null, the output pointer's error is the one reported.
    EXPECT_EQ(Zelvo_Brontavox_getEnable(nullptr, nullptr), ZELVO_ERROR_PARAMETER);
    EXPECT_EQ(Zelvo_Brontavox_setEnable(nullptr, 1), ZELVO_ERROR_INVALID_HANDLE);
    EXPECT_EQ(Zelvo_Brontavox_setEnable(start("BrontavoxLimiter", "").handle(), 1),
              ZELVO_ERROR_NOT_AVAILABLE);
}

/// The low filter bank and the resampler, in full-rate samples. The bass dynamics are switched off.
constexpr int kBassPathDelay = 4 * (256 + kBankDelay) + 192;

std::string bassPath(const std::string& filter, const std::string& attributes = "") {
    return std::string(kFiveBands) + kBassBands + "<DynamicsPlugin:2 localEnabled='0'/>" +
           element("BrontaEQ:2", element("bqs", filter), attributes);
}

TEST(Brontavox2, TheBassPathRejoinsTheOtherBandsInTime) {
    TestHost host = start("Brontavox2", bassPath("<Filter/>"), "disableBassProcessing='0'");
    // One tone lies well inside the bass and the other on the crossover at 500 Hz, where both
    // paths contribute and a difference in delay would cancel or add.
    Signal input = sine(10 * kBlock, 110, kRate, 0.4);
    const Signal crossover = sine(input.size(), 500, kRate, 0.4);
    std::ranges::transform(input, crossover, input.begin(), std::plus{});
    const Signal output = host.render({noise(input.size()), input})[1];
    EXPECT_LT(maxError(tail(output, 2 * kBlock), tail(delayed(input, host.latency() - kBlock), 2 * kBlock)),
              2e-4);

    setParam(host.processor(), "BrontaEQ:2/gaindB", -6);
    // The gain of the bass equaliser reaches the tone in full, which proves that 110 Hz takes the
    // bass path.
    EXPECT_NEAR(gainDbAt(host, 110), -6.0, 0.01);
}

TEST(Brontavox2, TheOtherBandsAlsoWaitForTheBassFilter) {
    const int withoutBass = start("Brontavox2", kFiveBands).latency();
    const auto addedLatency = [&](const std::string& children) {
        return start("Brontavox2", children, "disableBassProcessing='0'").latency() - withoutBass;
    };
    // At its corner, a second-order filter shifts by a quarter of the crossover's period of 96 samples.
    EXPECT_EQ(addedLatency(bassPath("<Filter enabled='1' type='6' fcHz='500'/>")), kBassPathDelay + 24);
    // A high-pass leads by a quarter period at its corner. As a delay that counts as three
    // quarters, or 72 samples.
    EXPECT_EQ(addedLatency(bassPath("<Filter enabled='1' type='7' fcHz='500'/>")), kBassPathDelay + 72);
    // The centred FIR adds a convolution block of 256 and half its length of 64, both at the low
    // rate: 4 * 288 = 1152.
    EXPECT_EQ(addedLatency(bassPath("", "procMode='4' firLength='64'")), kBassPathDelay + 4 * (256 + 32));
}

TEST(Brontavox2, TheBassPathStartsOnlyAtAPrepareAndStopsAtOnce) {
    TestHost host = start("Brontavox2", kFiveBands, "",
                          element("Brontavox2", bassPath("<Filter/>"), "disableBassProcessing='0'"));
    const int withoutBass = host.latency();
    host.loadPreset("Other");
    // The preset asks for bass processing, but the latency stays as it was until resources are
    // released and prepared again.
    EXPECT_EQ(host.latency(), withoutBass);
    expectPureDelay(host);

    Zelvo_releaseResources(host.handle());
    host.prepare();
    EXPECT_EQ(host.latency(), withoutBass + kBassPathDelay);
    host.loadPreset("Main");
    // Switching the bass path off needs no new prepare.
    EXPECT_EQ(host.latency(), withoutBass);
}

TEST(Brontavox2, ItsStagesReadTheirFilesBeforeThePresetIsApplied) {
    const std::vector band{bankFilter({1.0f}, FilterPhaseType::LinearPhase, 7)};
    ZelvoPluginProcessorMemoryAssets assets;
    // `{5, band}` makes five copies of the band, not a list of two entries.
    assets.writeText("bank", bankText({5, band}));
    assets.writeText("fir", bankText({{bankFilter({1.0f}, FilterPhaseType::MixedPhase, 3)}}));
    Brontavox2Processor effect(&assets);
    effect.setPlayConfigDetails(1, 1, kRate, kBlock);
    effect.prepareToPlay(kRate, kBlock);
    const int withoutFilters = effect.getLatencySamples();

    // The files are removed in the callback, so the latencies below can only come from what was
    // read beforehand.
    loadPreloaded(
        effect,
        "<e><BrontaEQ procMode='3' externalFIRPath='fir'/><BandsplitPlugin selectedFilterPath='bank'/></e>",
        [&] {
            assets.remove("bank");
            assets.remove("fir");
        });
    // The equaliser adds its convolution block of 256 and the FIR's stated 3; the bank adds a
    // block and its stated 7.
    EXPECT_EQ(effect.getLatencySamples(), withoutFilters + (256 + 3) + (kBlock + 7));
}

TEST(BrontavoxLimiter, ClipsWhateverTheInstanceSaysAndReportsItsLookahead) {
    const auto stages = [](const std::string& lookaheadMs) {
        return "<DynamicsPlugin><md><d lookAheadTimeMs='" + lookaheadMs + "'/></md></DynamicsPlugin>";
    };
    TestHost host =
        start("BrontavoxLimiter", stages("1"), "",
              element("BrontavoxLimiter",
                      stages("5") +
                          "<SoftClipPlugin><sc bypass='0' cliptype='2' hardlimitdB='-6'/></SoftClipPlugin>"));
    expectPureDelay(host);
    const int latency = host.latency();

    host.loadPreset("Other");
    Zelvo_setEnable(host.handle(), 0);
    Zelvo_setVolume(host.handle(), 0.0f);
    // The lookahead grows from 1 to 5 ms, which is 4 * 48 samples. Neither the instance's bypass
    // nor its zero volume removes it.
    EXPECT_EQ(host.latency(), latency + 4 * 48);
    EXPECT_NEAR(toDb(peak(host.render(Channels(2, noise(2 * kBlock)))[1])), -6.0, 0.02);

    // The effect's own parameter does switch it off, unlike the two calls above.
    setParam(host.processor(), "isEnabled", 0);
    EXPECT_EQ(host.latency(), kBlock);
    expectPureDelay(host);
}

} // namespace
