/*
 * Tests the virtual bass parameters on a bare processor and their effect in a host. Edits, XML and
 * protobuf bytes all end in one module state, which is decoded anew for each check. One setting,
 * the input high-pass, is derived from two others, so the order of edits matters. The last test
 * listens for a harmonic that the input does not contain.
 */
#include "modules/virtualbass3/VirtualBass3Processor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Mappings.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gmock/gmock.h>
#include <zdsp_virtualbass3.pb.h>

namespace zelvo::test {
namespace {

class VirtualBass3Processor : public testing::Test {
protected:
    zdsp::virtualbass3::state held() const { return moduleState<zdsp::virtualbass3::state>(processor, 951); }

    virtualbass3_dspProcessor processor{nullptr, true};
};

TEST_F(VirtualBass3Processor, EveryAttributeReachesItsOwnField) {
    // The numbers differ wherever the ranges allow, so a mixed-up pair would show.
    loadXml(processor, "<p><state SoloBassIndex='true' WidthIndex='106' SlopeIndex='7' "
                       "HarmonicRegionIndex='110' HighestFundamentalIndex='111' NumberOfBandsIndex='3' "
                       "HarmonicsGainIndex='13' InputHpFreqIndex='17' InputEqActiveIndex='false' "
                       "InputEqFreqIndex='21' InputEqGainIndex='-22' InputEqQIndex='2' "
                       "OutputHpFreqIndex='26' OutputLpFreqIndex='128'/></p>");
    // The text has no entry for the input EQ's switch, as it was loaded as false and a false flag
    // is left out.
    EXPECT_EQ(held().ShortDebugString(),
              "solo_bass: true width: 106 slope: 7 harmonic_region: 110 highest_fundamental: 111 "
              "number_of_bands: 3 harmonics_gain: 13 input_hp_freq: 17 input_eq_freq: 21 input_eq_gain: -22 "
              "input_eq_q: 2 output_hp_freq: 26 output_lp_freq: 128");
}

TEST_F(VirtualBass3Processor, TheInputHighPassFollowsEditsOfWidthAndRegion) {
    // The results fit region / (9 - width / 100), but no less than 10. A width of 200 and a region
    // of 300 give 300 / 7; a width of 100 and a region of 10 would give 1.25 and are held at 10.
    const double cases[][3] = {{150, 150, 20}, {200, 300, 300.0 / 7}, {100, 300, 37.5}, {100, 10, 10}};
    for (const auto& [width, regionHz, expectedHz] : cases) {
        setParam(processor, "state/WidthIndex", width);
        setParam(processor, "state/HarmonicRegionIndex", regionHz);
        EXPECT_NEAR(held().input_hp_freq(), expectedHz, 1e-4);
    }
    setParam(processor, "state/InputHpFreqIndex", 30);
    setParam(processor, "state/SlopeIndex", 3);
    // A value set by hand survives an edit of the slope, which has no part in the formula. A later
    // edit of width or region would replace it.
    EXPECT_NEAR(held().input_hp_freq(), 30, 1e-4);
}

TEST_F(VirtualBass3Processor, TakesAStateAsBytesAndThrowsWhenTheModuleRefusesIt) {
    // Starts from the held state, so that the width is the only field that changes.
    auto state = held();
    state.set_width(120);
    EXPECT_TRUE(processor.applyState(state.SerializeAsString()));
    EXPECT_EQ(processor.encodeState(), state.SerializeAsString());
    EXPECT_EQ(processor.getPackageName(), "zdsp.virtualbass3");

    state.set_width(250);
    // The bytes parse correctly, but the module refuses a width of 250. That raises an exception
    // rather than returning false, and the last accepted width of 120 stays in force.
    EXPECT_THAT([&] { processor.applyState(state.SerializeAsString()); },
                testing::ThrowsMessage<std::runtime_error>("failed to push state to virtualbass3"));
    EXPECT_EQ(held().width(), 120);
}

TEST(VirtualBass3Effect, FollowsItsPresetsAndAMetaParameter) {
    Tuning tuning;
    tuning.types = {"virtualbass3_dsp"};
    tuning.preset = "<virtualbass3_dsp><state SoloBassIndex='true'/></virtualbass3_dsp>";
    tuning.otherPresets["Off"] = "<virtualbass3_dsp enabled='false'/>";
    tuning.otherXml = mappingsXml({{1, 65549, 2, {{-1.0f, -12.0f}, {1.0f, 12.0f}}}});
    TestHost host(tuning);
    host.prepare();
    // The effect adds 308 frames to the engine's own block.
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock + 308);

    // 46.875 Hz has a period of exactly 1024 frames. The last 24576 frames thus hold 24 periods of
    // the tone and 48 of its second harmonic, so the tone does not leak into the measurement.
    const Signal tone = sine(size_t{94} * 1024, 46.875, 48000, 0.1);
    const auto secondHarmonicDb = [&] {
        return toDb(amplitudeAt(tail(host.render({tone, tone})[0], 24576), 93.75, 48000));
    };
    const double plainDb = secondHarmonicDb();
    EXPECT_GT(plainDb, -40);
    ASSERT_EQ(Zelvo_setParameter(host.handle(), 1, 0.5f), ZELVO_OK);
    // The meta parameter starts at 0, the middle of -12 to 12, so the first reading had a gain of
    // 0 dB. 0.5 maps to 6 dB, and the harmonic rises by as much.
    EXPECT_NEAR(secondHarmonicDb() - plainDb, 6, 0.1);
    host.loadPreset("Off");
    EXPECT_EQ(host.render({tone, tone})[1], tone);
}

} // namespace
} // namespace zelvo::test
