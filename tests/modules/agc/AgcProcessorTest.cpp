/*
 * Checks that the gain control behind agc_dsp follows its presets, the host's switch, and
 * parameters set by XML, by mapping id or by a whole encoded state. The first test measures
 * rendered audio through a host. The other two use a bare processor and read the state back from
 * the module through stateOf, so an edit has passed through both before it is compared.
 */
#include "modules/agc/AgcProcessor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <zdsp_agc.pb.h>

namespace zelvo::test {
namespace {

zdsp::agc::state stateOf(const zdsp::Processor& processor) {
    return moduleState<zdsp::agc::state>(processor, 1301);
}

TEST(AgcProcessor, SettlesAtThePresetsTargetAndObeysTheHostsSwitch) {
    TestHost host({.types = {"agc_dsp"},
                   .preset = "<agc_dsp><state><CoreAGCparameters TargetLevel='-14'/></state></agc_dsp>",
                   .otherPresets = {
                       {"Less", "<agc_dsp><state><CoreAGCparameters MaxGainBoost='2'/></state></agc_dsp>"}}});
    // An input of 0.1 is -20 dB, so the last output sample divided by 0.1 gives the gain: a target
    // of -14 needs +6 dB. The prefix decrement renders blocks - 1 times, and the return line
    // renders the last one.
    const auto gainDbAfter = [&](int blocks) {
        const Channels input(2, Signal(TestHost::kEngineBlock, 0.1f));
        while (--blocks > 0)
            host.render(input);
        return toDb(host.render(input)[1].back() / 0.1);
    };
    host.prepare();
    EXPECT_NEAR(gainDbAfter(703), 6.0, 0.02); // 15 s

    // Less is loaded while the switch is off, so its cap of 2 dB may show only once the switch is
    // back on, and then within one block.
    Zelvo_setEnable(host.handle(), 0);
    host.loadPreset("Less");
    EXPECT_NEAR(gainDbAfter(1), 0.0, 1e-4);
    Zelvo_setEnable(host.handle(), 1);
    EXPECT_NEAR(gainDbAfter(1), 2.0, 1e-4);
}

TEST(AgcProcessor, EveryParameterAndMappingIdReachesItsOwnField) {
    agc_dspProcessor byXml(nullptr, true);
    loadSettings(
        byXml, "isEnabled='1'",
        "<state ChannelLink='1'><CoreAGCparameters TargetLevel='-29' MaxChangeRate='4' MaxReduction='25' "
        "ReleaseTime='2250' AttackTime='150' MaxGainBoost='50' FreezeLevel='-45' HoldTime='125'/></state>");
    const std::string expected =
        "core_state { target_level_db: -29 max_gain_change_rate_db_per_sec: 4 max_gain_reduction_db: 25 "
        "release_ms: 2250 attack_ms: 150 max_gain_boost_db: 50 freeze_level_db: -45 hold_time_ms: 125 } "
        "channel_link: true enabled: true";
    EXPECT_EQ(stateOf(byXml).ShortDebugString(), expected);

    agc_dspProcessor mapped(nullptr, true);
    loadSettings(mapped, "isEnabled='0'", "<state><CoreAGCparameters MaxChangeRate='4'/></state>");
    // Id 4 must be refused: its 9 is dropped and the rate of 4 from the XML stays, which lets both
    // routes share one expected text.
    for (const auto& [id, value] : std::map<int, float>{
             {1, 1}, {2, 1}, {3, -29}, {4, 9}, {5, 25}, {6, 2250}, {7, 150}, {8, 50}, {9, -45}, {10, 125}})
        EXPECT_EQ(mapped.applyModuleParameter({id, ""}, value), id != 4) << id;
    EXPECT_EQ(stateOf(mapped).ShortDebugString(), expected);
}

TEST(AgcProcessor, OnlyAnAppliedStateOverridesTheSwitch) {
    agc_dspProcessor processor(nullptr, true);
    zdsp::agc::state state = stateOf(processor);
    state.set_enabled(false);
    state.mutable_core_state()->set_target_level_db(-20);
    ASSERT_TRUE(processor.applyState(state.SerializeAsString()));
    EXPECT_EQ(stateOf(processor).DebugString(), state.DebugString());
    EXPECT_EQ(processor.getPackageName(), "zdsp.agc");

    // An ordinary edit ends the override: the module is enabled again although the applied state
    // said false.
    setParam(processor, "state/CoreAGCparameters/HoldTime", 250);
    EXPECT_TRUE(stateOf(processor).enabled());
}

} // namespace
} // namespace zelvo::test
