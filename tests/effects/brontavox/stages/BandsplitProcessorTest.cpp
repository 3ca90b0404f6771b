/*
 * Runs noise through a band splitter and compares the result with a reference convolution. The
 * fixture puts a bank of two channels, each with a linear-phase and a minimum-phase filter, into
 * an in-memory asset store that the splitter reads. The tests load settings and prepare the stream
 * in either order, then check status, latency and audio. Filters remember earlier input, so a test
 * that runs noise again through the same filters resets the splitter first.
 */
#include "effects/brontavox/stages/BandsplitProcessor.h"

#include "framework/assets/ZelvoPluginProcessorMemoryAssets.h"
#include "tests/effects/brontavox/stages/BankTesting.h"
#include "tests/effects/brontavox/stages/StageTesting.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Reference.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;
using Status = BandsplitProcessor::Status;
using enum FilterPhaseType;

constexpr size_t kLength = 3 * kStageBlock;

class Bandsplit : public testing::Test {
protected:
    Bandsplit() {
        // The two tap sets are swapped between the phases, so the audio alone shows which filter
        // was picked: with linear phase, bank channel 0 holds `low` and channel 1 `high`; with
        // minimum phase it is the other way round.
        assets.writeText("bank",
                         bankText({{bankFilter(low, LinearPhase, 5), bankFilter(high, MinimumPhase, 1)},
                                   {bankFilter(high, LinearPhase, 5), bankFilter(low, MinimumPhase, 1)}}));
    }

    void prepare(int inputs = 1, int outputs = 2, double sampleRate = 48000) {
        splitter.setPlayConfigDetails(inputs, outputs, sampleRate, kStageBlock);
        splitter.prepareToPlay(sampleRate, kStageBlock);
    }

    void expectFiltered(const Signal& output, const Signal& source, const Signal& taps) {
        // The reference is given one block but not the delay that a filter declares, which the
        // splitter counts in its latency without adding it to the audio.
        EXPECT_LT(maxError(output, convolve(source, taps, kStageBlock)), 1e-5);
    }

    // The later band is the shorter, so its length must not be taken for both.
    const Signal low = noise(40, 0.2, 1);
    const Signal high = noise(11, 0.2, 2);
    const Signal left = noise(kLength, 0.5, 3);
    const Signal right = noise(kLength, 0.5, 4);
    const Signal silence = Signal(kLength);
    ZelvoPluginProcessorMemoryAssets assets;
    // Declared after the assets, so that it is destroyed before the store it points to.
    BandsplitProcessor splitter{&assets, true, 2};
};

TEST_F(Bandsplit, FillsTheSlotsInReversedOrderOrFiltersThemInPlace) {
    loadSettings(splitter, "selectedFilterPath='bank'");
    prepare(2, 4);
    EXPECT_EQ(splitter.getLatencySamples(), kStageBlock + 5);
    // `bankFilter` sets the low cutoff to 100 times the tap count, so 1100 identifies the 11 taps
    // of bank channel 1.
    EXPECT_EQ(splitter.getBandLowCutoff(1), 1100.0f);
    Channels output = runStage(splitter, {left, right, silence, silence});
    // Two inputs over four outputs give each band a pair of slots, and the last bank channel comes
    // first: `high` fills slots 0 and 1, `low` slots 2 and 3.
    expectFiltered(output[0], left, high);
    expectFiltered(output[1], right, high);
    expectFiltered(output[2], left, low);
    expectFiltered(output[3], right, low);

    prepare(2, 2);
    output = runStage(splitter, {left, right});
    // With as many outputs as inputs there is no room for copies, so each channel passes through
    // one band.
    expectFiltered(output[0], left, high);
    expectFiltered(output[1], right, low);
}

TEST_F(Bandsplit, SoloOverridesMute) {
    prepare();
    loadSettings(splitter, "selectedFilterPath='bank'", "<filterbankBand:2 mute='1'/>");
    EXPECT_EQ(runStage(splitter, {left, silence})[1], silence);

    setParam(splitter, "filterbankBand:2/solo", 1);
    // The reference starts from silence, so the tail of the first run has to go. The mute is still
    // set here, and solo wins over it.
    splitter.reset();
    const Channels output = runStage(splitter, {left, silence});
    EXPECT_EQ(output[0], silence);
    expectFiltered(output[1], left, low);
}

TEST_F(Bandsplit, ChoosesThePhaseFromTheNewBankAndFallsBackOnTheOther) {
    prepare();
    loadSettings(splitter, "selectedFilterPath='bank' linearPhaseMode='0'");
    EXPECT_EQ(splitter.getLatencySamples(), kStageBlock + 1);
    expectFiltered(runStage(splitter, {left, silence})[0], left, low);

    assets.writeText("minimum",
                     bankText({{bankFilter(low, MinimumPhase, 2)}, {bankFilter(high, MinimumPhase, 2)}}));
    loadSettings(splitter, "selectedFilterPath='minimum' linearPhaseMode='1'");
    EXPECT_EQ(splitter.getPhaseText(), "Minimum-phase");
    // The bank has no linear-phase filter, so the request for one is turned back in the parameter
    // itself, not just in the choice of filters.
    EXPECT_EQ(paramAt(splitter, "linearPhaseMode").getValue(), 0.0f);
    EXPECT_EQ(splitter.getLatencySamples(), kStageBlock + 2);
}

TEST_F(Bandsplit, ABadBankLeavesTheFiltersPlaying) {
    // The delay of 9 differs from the 5 of the working bank, so a bad bank taken over even in part
    // would show in the latency.
    const FilterBankFilter good = bankFilter(low, LinearPhase, 9);
    const std::pair<juce::String, Status> cases[] = {
        {"<Zelvo", Status::malformed},
        {bankText({{good}, {good}}).replace("ParallelFIR", "Serial"), Status::notParallelFir},
        {bankText({{good}}), Status::wrongChannelCount},
        {bankText({{good}, {bankFilter(low, LinearPhase, 9, 44100)}}), Status::noFiltersForRate},
        {bankText({{good}, {bankFilter({}, LinearPhase, 9)}}), Status::unusableFilter},
        {bankText({{good}, {bankFilter({0.5f}, LinearPhase, 9)}}).replace("[0.5]", "[1e99]"),
         Status::unusableFilter},
        {bankText({{good}, {bankFilter({0.5f, 3e38f}, LinearPhase, 9)}}), Status::unusableFilter}};
    prepare();
    for (const auto& [text, status] : cases) {
        loadSettings(splitter, "selectedFilterPath='bank'");
        // A path without an asset leaves the status at ok, which clears the result of the case
        // before.
        loadSettings(splitter, "selectedFilterPath='missing'");
        EXPECT_EQ(splitter.getStatus(), Status::ok);

        assets.writeText("bad", text);
        const LogCapture log;
        loadPreloaded(splitter, "<s selectedFilterPath='bad'/>", [] {});
        EXPECT_EQ(splitter.getStatus(), status);
        // Of these failures, only an unusable filter is logged as an error.
        EXPECT_EQ(log.contains(kLogError, "cannot use the filter bank 'bad'"),
                  status == Status::unusableFilter);
        // The band data of the old bank is gone, although its filters still play and still set the
        // latency.
        EXPECT_EQ(splitter.getBandLowCutoff(0), -1.0f);
        EXPECT_EQ(splitter.getLatencySamples(), kStageBlock + 5);
        splitter.reset();
        expectFiltered(runStage(splitter, {left, silence})[0], left, high);
    }
}

TEST_F(Bandsplit, TheLatencyFollowsTheRateTheSwitchAndThePath) {
    loadSettings(splitter, "selectedFilterPath='bank'");
    prepare(1, 2, 44100);
    EXPECT_EQ(splitter.getStatus(), Status::noPhaseToChoose);
    EXPECT_EQ(splitter.getLatencySamples(), 0);

    splitter.setConvolutionBlockSize(256);
    prepare();
    EXPECT_EQ(splitter.getLatencySamples(), 256 + 5);

    // Switched off or without a path, the stage passes both channels through undelayed, even with
    // a single input configured.
    for (const char* settings : {"selectedFilterPath='bank' localEnabled='0'", "selectedFilterPath=''"}) {
        loadSettings(splitter, settings);
        EXPECT_EQ(splitter.getLatencySamples(), 0);
        EXPECT_EQ(runStage(splitter, {left, right}), (Channels{left, right}));
    }
}

TEST_F(Bandsplit, AResetLoadsTheFiltersAgainOnlyForANewBlockSize) {
    loadSettings(splitter, "selectedFilterPath='bank'");
    prepare();
    const AllocationCounter allocations;
    splitter.reset();
    EXPECT_EQ(allocations.count(), 0);

    splitter.setConvolutionBlockSize(256);
    splitter.reset();
    EXPECT_EQ(splitter.getLatencySamples(), 256 + 5);
}

TEST_F(Bandsplit, APreloadedBankIsNotReadAgainUnlessTheStreamHasChanged) {
    prepare();
    loadPreloaded(splitter, "<s selectedFilterPath='bank'/>", [&] { prepare(2, 4); });
    expectFiltered(runStage(splitter, {left, right, silence, silence})[3], right, low);

    prepare();
    // The bank disappears after the preload has read it. A second read would find nothing and
    // leave `high` playing in slot 0 instead of `low`.
    loadPreloaded(splitter, "<s selectedFilterPath='bank' linearPhaseMode='0'/>",
                  [&] { assets.remove("bank"); });
    expectFiltered(runStage(splitter, {left, silence})[0], left, low);
}

} // namespace
