/*
 * Measures the equaliser's gain by playing sine tones through a host and comparing the settled
 * output level with the preset's band settings. Preparation comes before rendering, and each later
 * step keeps the state left by the one before.
 */
#include "modules/eq/EqProcessor.h"

#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

namespace zelvo::test {
namespace {

TEST(EqProcessor, TheFirstPresetLaterOnesAndEditsAreAllHeard) {
    TestHost host(
        {.types = {"eq_dsp"},
         .preset = "<eq_dsp band4='-9'/>",
         .otherPresets = {{"Treble", "<eq_dsp band6='-4'/>"}, {"Off", "<eq_dsp enabled='0' band6='-4'/>"}}});
    // Reads the right channel and only its last 1024 frames, so the start of the tone does not
    // count. The tone has unit amplitude, so the level in dB is the gain.
    const auto gainDbAt = [&](double hz, size_t length = 8192) {
        const Signal tone = sine(length, hz, 48000);
        return toDb(amplitudeAt(tail(host.render({tone, tone})[1], 1024), hz, 48000));
    };
    host.prepare();
    EXPECT_NEAR(gainDbAt(974, 2048), -6.0, 0.05); // too soon for a glide

    host.loadPreset("Treble");
    EXPECT_NEAR(gainDbAt(5745), -4.0, 0.05);
    setParam(host.processor(), "band6", -1.5);
    EXPECT_NEAR(gainDbAt(5745), -1.5, 0.05);
    // This preset also carries band6 at -4, so 0 dB here can only come from the switch.
    host.loadPreset("Off");
    EXPECT_NEAR(gainDbAt(5745), 0.0, 0.01);
}

TEST(EqProcessor, APresetLoadedBetweenThePrepareAndTheFirstBlockIsHeardAtOnce) {
    TestHost host({.types = {"eq_dsp"},
                   .preset = "<eq_dsp band6='6'/>",
                   .otherPresets = {{"Treble", "<eq_dsp band6='-4'/>"}}});
    host.prepare();
    // The main preset boosts the same band by 6 dB, so a stale value or a slow glide from it would
    // miss -4.
    host.loadPreset("Treble");
    const Signal tone = sine(2048, 5745, 48000);
    EXPECT_NEAR(toDb(amplitudeAt(tail(host.render({tone, tone})[1], 1024), 5745, 48000)), -4.0, 0.05);
}

} // namespace
} // namespace zelvo::test
