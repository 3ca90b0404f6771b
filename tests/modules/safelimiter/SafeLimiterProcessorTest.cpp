/*
 * Tests the two settings of this limiter over each route that can change them: preset XML, module
 * parameters, protobuf bytes and a meta parameter. The fixture uses a processor without a host and
 * reads the results back from its blobs, where the state and the enable switch have separate ids.
 * The last test renders through a host until the slow level control has settled.
 */
#include "modules/safelimiter/SafeLimiterProcessor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Mappings.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <zdsp_safelimiter.pb.h>

namespace zelvo::test {
namespace {

class SafeLimiterProcessor : public testing::Test {
protected:
    /// The module's maximum attenuation and threshold.
    std::pair<float, float> settings() const {
        const auto state = moduleState<zdsp::safelimiter::state>(processor, 941);
        return {state.max_attenuation_db(), state.threshold_db()};
    }

    safelimiter_dspProcessor processor{nullptr, true};
};

TEST_F(SafeLimiterProcessor, PresetsReachTheModuleAndDefaultToItsOwnValues) {
    loadXml(processor, "<p isEnabled='false'><state MaxAttenuationdB='99' ThresholddB='-30'/></p>");
    // 99 is above the range and is held as 50, while -30 passes unchanged.
    EXPECT_EQ(settings(), std::pair(50.0f, -30.0f));
    EXPECT_FALSE(isModuleEnabled(processor, 940));

    // A load does not build on the one before: attributes left out return to their defaults, and
    // the switch goes back on.
    loadXml(processor, "<p><state/></p>");
    EXPECT_EQ(settings(), std::pair(7.5f, -12.5f));
    EXPECT_TRUE(isModuleEnabled(processor, 940));
}

TEST_F(SafeLimiterProcessor, MappingsReachBothSettings) {
    const auto& records = processor.getModuleParameters();
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].name, "Max attenuation");
    EXPECT_EQ(records[1].name, "Threshold");

    EXPECT_TRUE(processor.applyModuleParameter({1, ""}, 25.0f));
    EXPECT_TRUE(processor.applyModuleParameter({2, ""}, -35.0f));
    // Only ids 1 and 2 exist. An unknown id is refused and changes nothing.
    EXPECT_FALSE(processor.applyModuleParameter({3, ""}, 0.0f));
    EXPECT_EQ(settings(), std::pair(25.0f, -35.0f));
}

TEST_F(SafeLimiterProcessor, ExchangesItsStateAsProtobufBytes) {
    zdsp::safelimiter::state state;
    state.set_threshold_db(-20.0f);
    const std::string bytes = state.SerializeAsString();
    // The message takes five bytes, one for the field's tag and four for the float, so this cut
    // ends inside the number.
    const std::string damaged = bytes.substr(0, 3);

    EXPECT_TRUE(processor.applyState(bytes));
    EXPECT_FALSE(processor.applyState(damaged));
    // The refused bytes leave the earlier state alone. The attenuation is 0 because a field not
    // set in the message reads as zero, not as the preset default of 7.5.
    EXPECT_EQ(settings(), std::pair(0.0f, -20.0f));
    EXPECT_EQ(saveXml(processor).getChildByName("state")->getDoubleAttribute("ThresholddB"), -20.0);
    EXPECT_EQ(processor.encodeState(), bytes);

    EXPECT_EQ(processor.getPackageName(), "zdsp.safelimiter");
    EXPECT_EQ(processor.parseStateMessage(bytes)->DebugString(), "threshold_dB: -20\n");
    // Damaged bytes give a null pointer here, so a caller has to check before use.
    EXPECT_EQ(processor.parseStateMessage(damaged), nullptr);
}

TEST(SafeLimiterEffect, FollowsItsPresetsAndAMetaParameter) {
    Tuning tuning;
    tuning.types = {"safelimiter_dsp"};
    tuning.preset = "<safelimiter_dsp><state MaxAttenuationdB='50'/></safelimiter_dsp>";
    tuning.otherPresets["Off"] = "<safelimiter_dsp isEnabled='false'/>";
    tuning.otherXml = mappingsXml({{1, 65547, 2, {{-1.0f, -20.0f}, {1.0f, -10.0f}}}});
    TestHost host(tuning);
    host.prepare();

    // 750 Hz has a period of 64 frames, and 48128 is a multiple of it, so one render joins the
    // next without a break in the tone.
    const Signal tone = sine(48128, 750, 48000, 0.7);
    // Plays about 15 s to let the level settle and measures the RMS of the render after that. The
    // tone comes in at about -6 dB, well above the thresholds tested.
    const auto settledLevelDb = [&] {
        for (int second = 0; second < 15; ++second)
            host.render({tone, tone});
        return toDb(rms(host.render({tone, tone})[0]));
    };
    EXPECT_NEAR(settledLevelDb(), -15.0, 0.1); // A meta parameter starts at 0.
    ASSERT_EQ(Zelvo_setParameter(host.handle(), 1, -0.5f), ZELVO_OK);
    // -0.5 lies a quarter of the way from -20 to -10, which makes -17.5.
    EXPECT_NEAR(settledLevelDb(), -17.5, 0.1);
    host.loadPreset("Off");
    EXPECT_EQ(host.render({tone, tone})[1], tone);
}

} // namespace
} // namespace zelvo::test
