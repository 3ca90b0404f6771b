/*
 * Tests the limiter's processor on its own, where edits show in the module's record and the
 * latency, and then inside a host, where presets change the level and delay of a loud tone. The
 * lookahead sets the latency: at 48 kHz, 6 ms is 288 samples, 2 ms is 96 and 1 ms is 48. A limiter
 * that is switched off adds none.
 */
#include "modules/bvlimiter/BvLimiterProcessor.h"

#include "tests/modules/ModuleBlobs.h"
#include "tests/support/Parameters.h"
#include "tests/support/host/TestHost.h"

#include <zdsp_bvlimiter.nanopb.h>

namespace zelvo::test {
namespace {

TEST(BvLimiterProcessor, EditsReachTheModuleAndTheLatencyAtOnce) {
    bvlimiter_dspProcessor processor(nullptr, true);
    processor.prepareToPlay(48000, 1024);
    EXPECT_EQ(processor.getLatencySamples(), 288);
    setParam(processor, "limiter/limiter_full/lookahead_time_ms", 2);
    EXPECT_EQ(processor.getLatencySamples(), 96);
    setParam(processor, "limiter/enabled", 0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

TEST(BvLimiterProcessor, AnEditWritesTheWholeRecordOverAnAddressedValue) {
    bvlimiter_dspProcessor processor(nullptr, true);
    const auto thresholdDb = [&] {
        return moduleRecord<zdsp_bvlimiter_state>(processor, 504).dynamics.threshold_db;
    };
    // Id 4 alone is refused, but 4 | 1 << 8, which is 260, reaches the module directly. The
    // processor's record keeps its -1, and the next edit sends that record whole, so the -20 is
    // lost.
    EXPECT_FALSE(processor.applyModuleParameter({4, ""}, -20));
    EXPECT_TRUE(processor.setModuleParameter(4 | 1 << 8, -20));
    EXPECT_EQ(thresholdDb(), -20);
    setParam(processor, "limiter/limiter_full/hold_time_ms", 50);
    EXPECT_EQ(thresholdDb(), -1);
}

TEST(BvLimiterEffect, FollowsItsPresets) {
    Tuning tuning;
    tuning.types = {"bvlimiter_dsp"};
    tuning.preset = "<bvlimiter_dsp><limiter><limiter_full threshold_db='-12' lookahead_time_ms='1'/>"
                    "</limiter></bvlimiter_dsp>";
    tuning.otherPresets["Plain"] = "<bvlimiter_dsp><limiter><limiter_full/></limiter></bvlimiter_dsp>";
    tuning.otherPresets["Off"] = "<bvlimiter_dsp isEnabled='false'/>";
    TestHost host(tuning);
    host.prepare();

    const Signal tone = sine(24576, 1000, 48000, 0.99);
    // Only the last 4800 samples, 100 ms, are measured, once the gain has settled.
    const auto settledPeakDb = [&] { return toDb(peak(tail(host.render({tone, tone})[0], 4800))); };
    EXPECT_NEAR(settledPeakDb(), -12, 0.1);
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock + 48);
    // The empty limiter_full brings back the defaults of -1 dB and 6 ms in place of -12 dB and 1
    // ms.
    host.loadPreset("Plain");
    EXPECT_NEAR(settledPeakDb(), -1, 0.1);
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock + 288);
    host.loadPreset("Off");
    EXPECT_EQ(host.render({tone, tone})[1], tone);
    EXPECT_EQ(host.latency(), TestHost::kEngineBlock);
}

} // namespace
} // namespace zelvo::test
