/*
 * Tests the limiter's parameters on a bare processor and its sound in a host. The first part sets
 * one processor by XML and another by module parameters, then decodes both module states and
 * expects the same numbers. The second renders two channels of different level, which shows the
 * ceiling and the channel link at work.
 */
#include "modules/peaklimiter/PeakLimiterProcessor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

namespace zelvo::test {
namespace {

TEST(PeakLimiterProcessor, AttributesAndMappingsReachTheSameFields) {
    peaklimiter_dspProcessor loaded(nullptr, true);
    loadXml(loaded, "<p><state StereoLink='false'><settings SlowEnvelopeReleaseMs='2' "
                    "SlowEnvelopeSmootherMs='3' SlowEnvelopeBreakpoint='4' AttackMs='5' ReleaseMsIndex='6' "
                    "HoldTimeMs='7' InputGaindB='8'/></state></p>");

    peaklimiter_dspProcessor mapped(nullptr, true);
    ASSERT_EQ(mapped.getModuleParameters().size(), 8U);
    EXPECT_EQ(mapped.getModuleParameters().back().name, "Channel link enable");
    // Id 1 gets 0, which turns the link off. The others get their own id as value, so ids 2 to 8
    // must end up as the same 2 to 8 that the XML sets above.
    for (const ModuleParameter& record : mapped.getModuleParameters())
        EXPECT_TRUE(mapped.applyModuleParameter(record, record.id == 1 ? 0 : static_cast<float>(record.id)));

    for (const auto* processor : {&loaded, &mapped}) {
        const auto state = moduleRecord<zdsp_peaklimiter_state>(*processor, 1401);
        const auto& held = state.limiter;
        const Signal fields{held.slow_release_ms, held.slow_smoother_ms, held.slow_breakpoint_db,
                            held.attack_ms,       held.release_ms,       held.hold_ms,
                            held.input_gain_db};
        EXPECT_LT(maxError(fields, Signal{2, 3, 4, 5, 6, 7, 8}), 1e-4);
        EXPECT_FALSE(state.link);
    }
}

TEST(PeakLimiterEffect, FollowsItsPresetsButNotTheirThreshold) {
    Tuning tuning;
    tuning.types = {"peaklimiter_dsp"};
    tuning.preset =
        "<peaklimiter_dsp><state><settings InputGaindB='12' ThresholddB='-20'/></state></peaklimiter_dsp>";
    tuning.otherPresets["Off"] = "<peaklimiter_dsp enabled='false'/>";
    TestHost host(tuning);
    host.prepare();

    const Channels input{sine(8192, 1000, 48000, 0.5), sine(8192, 1000, 48000, 0.1)};
    const Channels output = host.render(input);
    // 12 dB is a factor of about 3.98, so 0.5 would reach 1.99 and is held at 1. A threshold of
    // -20 dB would have held it at 0.1.
    EXPECT_NEAR(peak(tail(output[0], 2400)), 1.0, 0.01);
    // Alone, this channel would reach about 0.4 and need no limiting. The link, on by default,
    // gives it the other channel's reduction of about one half.
    EXPECT_NEAR(peak(tail(output[1], 2400)), 0.2, 0.002);
    // The limiter adds 32 frames of latency, and they go away again when a preset turns it off.
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock + 32);
    host.loadPreset("Off");
    EXPECT_EQ(host.render(input), input);
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock);
}

} // namespace
} // namespace zelvo::test
