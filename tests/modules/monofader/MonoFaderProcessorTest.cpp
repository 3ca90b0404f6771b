/*
 * Feeds the left channel only and reads how much of it arrives on the right, first with presets
 * and then with a mapped meta parameter driving the fader.
 */
#include "modules/monofader/MonoFaderProcessor.h"

#include "tests/support/Mappings.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

/// What the right channel receives of a signal on the left.
float crosstalk(TestHost& host) {
    // The factor 2 makes up for the input of 0.5. Only the last frame is read, after any change
    // had 1023 frames to settle.
    return 2 * host.render({Signal(1024, 0.5f), Signal(1024)})[1].back();
}

TEST(MonoFaderEffect, APresetSetsTheFaderAndCanSwitchItOff) {
    Tuning tuning;
    tuning.types = {"monofader_dsp"};
    tuning.preset = "<monofader_dsp Mono-Stereo-Fader='-1'/>";
    tuning.otherPresets["Off"] = "<monofader_dsp enabled='false' Mono-Stereo-Fader='1'/>";
    TestHost host(tuning);
    host.prepare();

    EXPECT_FLOAT_EQ(crosstalk(host), -0.5f);
    // This preset also moves the fader to 1, so silence on the right proves the switch.
    host.loadPreset("Off");
    EXPECT_EQ(crosstalk(host), 0);
    host.loadPreset("Main");
    EXPECT_FLOAT_EQ(crosstalk(host), -0.5f);
}

TEST(MonoFaderEffect, FollowsAMetaParameter) {
    Tuning tuning;
    tuning.types = {"monofader_dsp"};
    tuning.otherXml = mappingsXml({{1, 65552, 1, {{-1.0f, 1.0f}, {1.0f, 0.0f}}}});
    TestHost host(tuning);
    host.prepare();

    ASSERT_EQ(Zelvo_setParameter(host.handle(), 1, -0.5f), ZELVO_OK);
    // -0.5 lies a quarter of the way from -1 to 1, which maps to 1 - 0.25 = 0.75. Half the fader's
    // value crosses over.
    EXPECT_NEAR(crosstalk(host), 0.75 / 2, 1e-6);
    EXPECT_EQ(host.processor().getModuleParameters().at(0).name, "Mono-Stereo-Fader");
}

} // namespace
} // namespace zelvo::test
