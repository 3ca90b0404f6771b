/*
 * Runs the shared module contract, then checks a slow limiter that holds the RMS level at a
 * threshold but attenuates by no more than a set maximum. The level tests play a steady tone until
 * the gain has settled and compare input and output levels; the last test looks at the probes. The
 * gain carries over between runs, so each measurement needs its long lead-in.
 */
#include "zdsp/modules/safelimiter/safelimiter.h"

#include "tests/zdsp/modules/module_contract.h"

#include <numbers>

namespace zdsp::safelimiter {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

INSTANTIATE_TEST_SUITE_P(Safelimiter, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_safelimiter_get_memory_size(),
                             .init = zdsp_safelimiter_init,
                             .module_id = 65547,
                             .enable_blob = 940,
                             .short_enable_status = ZDSP_ERR_CODEC,
                             .state_blob = 941,
                             .initial_state = "0d 00 00 f0 40 15 00 00 48 c1", // 7.5 dB, -12.5 dB
                             .other_state = "0d 00 00 40 41 15 00 00 f0 c1",   // 12 dB, -30 dB
                         }));

class Safelimiter : public testing::Test {
protected:
    Safelimiter() {
        limiter.set_blob(k_enable_blob, word(1));
        limiter.prepare();
    }

    /// The attenuation after 20 s of a stereo tone with this RMS level.
    double settled_reduction_db(double level_db) {
        // At 750 Hz a period is 64 frames, so 48128 frames hold 752 whole periods and repeated
        // runs join without a phase jump. The factor sqrt(2) turns the RMS level into a peak.
        const Signal tone = sine(48128, 750, 48000, std::numbers::sqrt2 * fromDb(level_db));
        Channels output;
        for (int second = 0; second < 20; ++second)
            output = limiter.run({tone, tone});
        EXPECT_EQ(output[0], output[1]);
        return level_db - toDb(rms(output[0]));
    }

    test_module limiter{zdsp_safelimiter_get_memory_size(), zdsp_safelimiter_init};
};

TEST_F(Safelimiter, HoldsTheThresholdUpToTheMaximumAttenuation) {
    // With 7.5 dB at most and a threshold of -12.5 dB, a tone 3 dB over loses 3 dB, while one 10
    // dB over loses only 7.5.
    EXPECT_NEAR(settled_reduction_db(-12.5 - 3), 0.0, 0.1);
    EXPECT_NEAR(settled_reduction_db(-12.5 + 3), 3.0, 0.1);
    EXPECT_NEAR(settled_reduction_db(-12.5 + 10), 7.5, 0.1);
}

TEST_F(Safelimiter, FloatParametersAreAddressedWhole) {
    ASSERT_EQ(limiter.set_float(k_param_max_attenuation, 12), ZDSP_OK);
    ASSERT_EQ(limiter.set_float(k_param_threshold, -30), ZDSP_OK);
    // If this 0 reached the threshold, the -20 dB tone below would not be reduced by 10 dB.
    EXPECT_EQ(limiter.set_float(k_param_threshold | 1 << 8, 0), ZDSP_ERR_UNKNOWN_PARAM);
    EXPECT_NEAR(settled_reduction_db(-20), 10.0, 0.1);
    EXPECT_EQ(limiter.read_status(k_state_blob, 9), ZDSP_ERR_BUFFER_TOO_SMALL);
}

TEST_F(Safelimiter, ProbesShowTheSideChainOnlyWhileEnabled) {
    ASSERT_EQ(limiter.set_float(k_param_threshold, -70), ZDSP_OK);
    const Channels input{noise(256), noise(256, 1.0, 2)};
    limiter.record_probes();
    const Channels output = limiter.run(input);
    EXPECT_EQ(limiter.probes[k_probe_input], input);
    EXPECT_EQ(limiter.probes[k_probe_output], output);
    // One gain value for every 64 frames, so four for this block.
    EXPECT_EQ(limiter.probes[k_probe_gains].at(0).size(), 256U / 64);

    limiter.set_blob(k_enable_blob, word(0));
    EXPECT_EQ(limiter.run(input), input);
    // The enabled run reports four probes; the disabled one adds only 0 and 3.
    EXPECT_EQ(limiter.probe_ids, (std::vector{0, 1, 2, 3, 0, 3}));
}

} // namespace
} // namespace zdsp::safelimiter
