/*
 * Checks how the right channel is blended into the left one, by comparing each output frame with a
 * straight-line fade. The host lives through a whole test, so each expected fade starts from the
 * share at which the last one ended.
 */
#include "modules/lr/LrSwitchProcessor.h"

#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

constexpr size_t kLength = 8192;

class LrSwitchEffect : public testing::Test {
protected:
    LrSwitchEffect() { host.prepare(); }

    /// The left channel's share of the right one moves from `from` to `to` in `frames`.
    void expectFade(double from, double to, double frames) {
        // The left input is silent and the right one a constant 0.5, so output divided by 0.5 is
        // the share. The line stops at its target once `frames` have passed.
        std::vector<double> expected;
        for (size_t i = 0; i < kLength; ++i)
            expected.push_back(0.5 * std::lerp(from, to, std::min(static_cast<double>(i) / frames, 1.0)));
        EXPECT_LT(maxError(host.render({Signal(kLength), Signal(kLength, 0.5f)})[0], expected), 1e-6);
    }

    TestHost host{{.types = {"lr_dsp"},
                   .preset = "<lr_dsp switch='1'/>",
                   .otherPresets = {{"Slow", "<lr_dsp switch='0' fadeLength='0.125'/>"}}}};
};

TEST_F(LrSwitchEffect, APresetThatChangesBothSettingsFadesWithoutAJump) {
    expectFade(1, 1, 1);
    host.loadPreset("Slow");
    // 0.125 s at 48 kHz is 6000 frames. The way back takes 480, or 10 ms, as the main preset names
    // no fade length.
    expectFade(1, 0, 6000);
    host.loadPreset("Main");
    expectFade(0, 1, 480);
}

TEST_F(LrSwitchEffect, EditsAndMappingsActAtOnce) {
    setParam(host.processor(), "fadeLength", 1);
    EXPECT_TRUE(host.processor().applyModuleParameter({1, ""}, 2));
    // Only the first 8192 of the 24000 frames are rendered, so this checks the slope: 0.5 in 24000
    // frames equals 1 in the one second set above. The share has reached about 0.83 when the
    // switch below cuts it to 0.
    expectFade(1, 0.5, 24000);
    setParam(host.processor(), "isEnabled", 0);
    expectFade(0, 0, 1);
}

TEST_F(LrSwitchEffect, ExportsItsOneBlobOnce) {
    ResourceMap resources;
    host.processor<lr_dspProcessor>().getDefaultResources(resources);
    // Compares the whole map, so a second entry would fail as well.
    EXPECT_EQ(resources, (ResourceMap{{"defaults/92", {1, 0, 0, 0}}}));
}

} // namespace
} // namespace zelvo::test
