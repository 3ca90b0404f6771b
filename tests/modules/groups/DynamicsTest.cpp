/*
 * Exercises the parameter groups laid over the C dynamics records, the gain analysis attached to
 * them, the computed transfer curve and the history ring. The fixtures keep module memory, record
 * and group together, and settings go in as XML attributes or single edits. Audio then runs in two
 * steps that share one gain buffer: the gains are computed and afterwards applied. An analysis
 * observes those runs, and also decides whether bypass and mute have an effect.
 */
#include "modules/groups/DynamicsGainAnalysis.h"
#include "modules/groups/DynamicsTransferCurve.h"
#include "modules/groups/MbandDynamicsLightParameters.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Parameters.h"
#include "tests/support/Signals.h"

#include <gmock/gmock.h>

namespace zelvo::test {
namespace {

using testing::ElementsAre;
using testing::FloatNear;

constexpr int kBlock = 256;

/// Two bands and a full band, at 48 kHz.
struct Container {
    // The init call gets the address of a local pointer into memory, not the vector itself. Both
    // vectors are filled by their member initialisers before this body runs, so their storage
    // exists when the group is bound to it.
    Container() {
        std::int8_t* running = memory.data();
        zdsp_mband_dynamics_init(&group, 1, 2, gains.data(), nullptr, 1, &running);
        zdsp_mband_dynamics_prepare(&group, 48000);
    }

    // Room for three processors: the two bands and the full band. A further band needs a larger
    // factor here as well as a new count in the init call.
    std::vector<std::int8_t> memory = std::vector<std::int8_t>(size_t{3} * zdsp_dynamics_get_memory_size());
    Signal gains = Signal(kBlock);
    zdsp_mband_dynamics group{};
};

TEST(MbandDynamicsGroup, BindsItsBandsBeforeTheFullBand) {
    Container container;
    zdsp::MbandDynamicsLightParameters group(&container.group, "dyn");
    const GroupHost host(group);
    ASSERT_EQ(group.getNumGroups(), 3);
    EXPECT_EQ(group.getGroup(2)->getXmlName(), "dyn_full");

    loadSettings(group, "enabled='0'", "<dyn_sub_1 threshold_db='-20'/><dyn_full threshold_db='-30'/>");
    EXPECT_EQ(container.group.enabled, 0);
    // Band 0 has no element in the XML and stays at 0, while dyn_sub_1 lands in bands[1], so the
    // numbers in the element names count from zero.
    for (const auto& [dynamics, thresholdDb] : {std::pair{container.group.bands[0], 0},
                                                {container.group.bands[1], -20},
                                                {container.group.full, -30}}) {
        zdsp_dynamics_light_parameters record;
        zdsp_dynamics_get_parameters(dynamics, &record);
        EXPECT_EQ(record.threshold_db, thresholdDb);
    }
}

/// A processor that only doubles the level, until a test loads other settings.
class DynamicsGroup : public testing::Test {
protected:
    // 6.0206 dB is 20 * log10(2), hence a factor of 2.
    DynamicsGroup() { loadSettings(group, "makeup_db='6.0206'"); }

    // Works on its own copy of the audio, which the gains change in place. The pointer vector is
    // built before the counter starts, so only allocations within the two module calls are
    // counted. Gains must be computed first, because applying them reads the buffer which that
    // call fills.
    Channels run(Channels audio) {
        std::vector<float*> channels = pointers(audio);
        const AllocationCounter allocations;
        zdsp_dynamics_compute_gains(dynamics, channels.data(), 2, container.gains.data(), kBlock);
        zdsp_dynamics_apply_gains(dynamics, channels.data(), 2, container.gains.data(), kBlock);
        EXPECT_EQ(allocations.count(), 0);
        return audio;
    }

    Container container;
    // These members depend on their order: the pointer is read from the container, the group takes
    // the pointer and the host takes the group.
    zdsp_dynamics* dynamics = container.group.full;
    zdsp::DynamicsLightParameters group{dynamics, "dyn"};
    GroupHost host{group};
    const Channels input{Signal(kBlock, 0.1f), Signal(kBlock, -0.3f)};
};

TEST_F(DynamicsGroup, EveryAttributeReachesItsOwnField) {
    // Nearly every value differs from the others, so two swapped fields would show. The lookahead
    // of 20 is held as 9.9.
    loadSettings(group, "alpha_release_ms='1' alpha_attack_ms='2' hold_time_ms='3' threshold_db='-4' "
                        "max_reduction_db='5' makeup_db='6' ratio='7' lookahead_time_ms='20' "
                        "sidechain_subsampling_factor='9' rms_mode='1' rms_smoothing_time_ms='11' "
                        "input_gain_db='12' knee_width_dB='13' mode='3' mute='true'");
    zdsp_dynamics_light_parameters held;
    zdsp_dynamics_get_parameters(dynamics, &held);
    EXPECT_THAT(
        (std::vector{held.alpha_release_ms, held.alpha_attack_ms, held.hold_time_ms, held.threshold_db,
                     held.max_reduction_db, held.makeup_db, held.ratio, held.lookahead_time_ms,
                     held.rms_smoothing_time_ms, held.input_gain_db, held.knee_width_dB}),
        ElementsAre(1, 2, 3, -4, 5, 6, 7, 9.9f, 11, 12, 13));
    EXPECT_THAT((std::vector<int>{held.sidechain_subsampling_factor, held.rms_mode, held.mode}),
                ElementsAre(9, 1, 3));
    // The mute attribute in the XML is ignored and not saved either: the 14 saved attributes match
    // the ones loaded above without it.
    EXPECT_FALSE(group.isMuted());
    EXPECT_EQ(saveXml(group).getNumAttributes(), 14);

    // Writes to the module behind the group's back. The saved XML shows the new threshold only
    // after the group has read the module again.
    zdsp_dynamics_set_float_param(dynamics, 4, -40);
    group.updateFromProcessor();
    EXPECT_EQ(saveXml(group).getDoubleAttribute("threshold_db"), -40);
}

TEST_F(DynamicsGroup, TheAnalysisMetersEachChannel) {
    const zdsp::DynamicsGainAnalysis analysis(group);
    // Before the first block there is nothing to average, and the mean is NaN rather than 0.
    EXPECT_TRUE(std::isnan(analysis.getMeanGain()));
    run(input);
    EXPECT_THAT(analysis.getGains(), ElementsAre(FloatNear(2, 1e-5f), FloatNear(2, 1e-5f)));
    // Peaks are magnitudes, so -0.3 counts as 0.3. Doubled, they are 0.2 and 0.6, which gives the
    // mean output peak of 0.4.
    EXPECT_THAT(analysis.getInputPeaks(), ElementsAre(0.1f, 0.3f));
    EXPECT_NEAR(analysis.getMeanOutputPeak(), 0.4, 1e-5);
}

TEST_F(DynamicsGroup, TheHistoryBridgesSilenceAndDropsWhatDoesNotFit) {
    zdsp::DynamicsGainAnalysis analysis(group);
    Channels gaps = input;
    // A silent sample has no ratio of output to input from which to tell a gain.
    gaps[0][0] = gaps[0][5] = 0;
    for (int block = 0; block < 9; ++block)
        run(gaps);

    const zdsp::HistoryRing& history = analysis.getHistory();
    // The ninth block finds the ring full, as nothing reads from it, and is dropped whole.
    EXPECT_EQ(history.written, 8U * kBlock);
    EXPECT_NEAR(history.samples.getSample(0, 1), 0.2, 1e-5);
    Signal expected(size_t{8} * kBlock, 2.0f);
    // The first sample is silent with no earlier gain to carry on, so it counts as 1. Sample 5,
    // and the silent first samples of later blocks, repeat the last known gain of 2, even across
    // the block border.
    expected[0] = 1;
    EXPECT_LT(maxError({history.samples.getReadPointer(1), expected.size()}, expected), 1e-5);
}

TEST_F(DynamicsGroup, BypassAndMuteWorkThroughTheFirstAnalysisAlone) {
    setParam(group, "bypass", 1);
    // Without an analysis the bypass has no effect, and the level is still doubled.
    EXPECT_NE(run(input), input);
    {
        const zdsp::DynamicsGainAnalysis first(group);
        {
            const zdsp::DynamicsGainAnalysis second(group);
            // With two analyses alive the bypass works, but the second one collects no gains.
            EXPECT_EQ(run(input), input);
            EXPECT_TRUE(second.getGains().empty());
        }
        // Bypass is still set, so the silence shows that mute wins over it.
        setParam(group, "mute", 1);
        EXPECT_EQ(run(input), Channels(2, Signal(kBlock)));
    }
    // With the first analysis gone both switches lose their effect, though still set: -0.3 doubles
    // to -0.6 again.
    EXPECT_NEAR(run(input)[1].back(), -0.6, 1e-5);
}

TEST_F(DynamicsGroup, TheTransferCurveIgnoresTheTimeConstants) {
    loadSettings(group, "threshold_db='-20' ratio='4' max_reduction_db='12' makeup_db='2' "
                        "alpha_attack_ms='100' alpha_release_ms='100' hold_time_ms='50'");
    // An input of 0 dB is 20 above the threshold; a ratio of 4 would take off 15, but the limit is
    // 12. -40 lies below the threshold and gets only the make-up. -12 is 8 above, leaves 2 above
    // at -18, and gets the make-up too.
    const std::vector<double> expected{0 - 12 + 2, -40 + 2, -18 + 2};
    EXPECT_LT(maxError(DynamicsTransferCurve().computeCurve(Signal{0, -40, -12}, group), expected), 1e-3);
}

TEST(HistoryRing, WrapsRoundBothItsStorageAndItsCounters) {
    zdsp::HistoryRing ring(1, 4);
    // Both counters start one step before they overflow. UINT32_MAX modulo 4 is 3, so the first
    // sample goes to slot 3, the next two to slots 0 and 1, and slot 2 keeps its 0. The block's
    // second channel has no place in a ring of one channel.
    ring.written = ring.read = UINT32_MAX;
    Channels samples{{1, 2, 3}, {9, 9, 9}};
    const juce::AudioBuffer<float> block(pointers(samples).data(), 2, 3);

    EXPECT_TRUE(zdsp::writeBlockToRing(ring, block, true));
    EXPECT_THAT(std::vector(ring.samples.getReadPointer(0), ring.samples.getReadPointer(0) + 4),
                ElementsAre(2, 3, 0, 1));
    EXPECT_TRUE(zdsp::writeBlockToRing(ring, block, false));
    // Three of the four slots are taken, so another three samples are refused as a whole. The
    // unsigned difference still gives 3 although the counter has passed its maximum.
    EXPECT_FALSE(zdsp::writeBlockToRing(ring, block, false));
    EXPECT_EQ(ring.written - ring.read, 3U);
}

} // namespace
} // namespace zelvo::test
