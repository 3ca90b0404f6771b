/*
 * Checks the limiter module through its generic interface: settings go in as blobs or single
 * floats, audio runs through, and output, latency, status codes and probes are compared. The
 * shared contract suite covers what modules have in common, and the tests below cover the limiting
 * itself. The fixture switches the module on and then prepares it, so a test starts with a running
 * stream at the default rate.
 */
#include "zdsp/modules/bvlimiter/bvlimiter.h"

#include "tests/zdsp/modules/module_contract.h"

#include <cmath>

namespace zdsp::bvlimiter {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

/// The built-in settings, without the inner switch that follows them.
const std::string k_default_settings =
    "0a2c 0d0000c841 1500000041 1d00002041 25000080bf 2d00004842 450000c040"
    "4801 5d0000a041 6d17b7d138 7002";

INSTANTIATE_TEST_SUITE_P(Bvlimiter, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_bvlimiter_get_memory_size(),
                             .init = zdsp_bvlimiter_init,
                             .module_id = 65538,
                             .enable_blob = 502,
                             .state_blob = 504,
                             .initial_state = k_default_settings + "1001",
                             // A 4:1 RMS compressor from -20 dB.
                             .other_state = "0a18 250000a0c1 2d0000f041 3d00008040 4500000040 4810 5001 1001",
                         }));

// The low byte is the number of a field and the next byte that of the record around it, so the
// threshold is 4 + 256 = 260. A bare 4 is refused below.
constexpr zdsp_param_address k_threshold = 4 | 1 << 8, k_lookahead = 8 | 1 << 8, k_inner_switch = 2;

class Bvlimiter : public testing::Test {
protected:
    Bvlimiter() {
        limiter.set_blob(k_enable_blob, word(1));
        limiter.prepare();
    }

    // Only the last 0.1 s counts, when the gain has long settled.
    double settled_peak_db(double amplitude) {
        const Signal tone = sine(24576, 1000, 48000, amplitude);
        return toDb(peak(tail(limiter.run({tone, tone})[1], 4800)));
    }

    test_module limiter{zdsp_bvlimiter_get_memory_size(), zdsp_bvlimiter_init};
};

TEST_F(Bvlimiter, IsAPureDelayBelowTheThreshold) {
    // The latency is 6 ms: 288 samples at 48000 Hz and 264.6, rounded to 265, at 44100 Hz. Noise
    // of 0.8 peaks at -1.9 dB, under the threshold of -1, so the gain must be exactly 1 and the
    // samples come out unchanged.
    for (const auto& [rate, latency] : {std::pair{48000, 288}, {44100, 265}}) {
        ASSERT_EQ(limiter.prepare(rate), ZDSP_OK);
        const Channels input{noise(2048, 0.8), noise(2048, 0.8, 2)};
        EXPECT_EQ(limiter.run(input), (Channels{delayed(input[0], latency), delayed(input[1], latency)}));
        EXPECT_EQ(limiter.latency(), latency);
    }
}

TEST_F(Bvlimiter, SettlesAtTheThresholdThatItsAddressSets) {
    EXPECT_NEAR(settled_peak_db(2), -1, 0.1);
    ASSERT_EQ(limiter.set_float(k_threshold, -12), ZDSP_OK);
    EXPECT_NEAR(settled_peak_db(2), -12, 0.1);

    // The new lookahead is accepted, but the running stream keeps its 288 samples instead of going
    // to 48.
    EXPECT_EQ(limiter.set_float(k_lookahead, 1), ZDSP_OK);
    EXPECT_EQ(limiter.latency(), 288);
    EXPECT_EQ(limiter.set_float(4, -30), ZDSP_ERR_CHANNELS);
}

TEST_F(Bvlimiter, AStepEmergesWithAboutHalfItsReduction) {
    const Signal step = delayed(Signal(1024, 4.0f), 256);
    const Channels output = limiter.run({step, step});
    const double needed_db = toDb(4) + 1;
    // The sample at 256 + 288 is the first of the step to come out. The gain has had 6 ms of
    // lookahead to move with a time constant of 8, which covers 53 percent of the 13 dB, or 6.9
    // dB.
    EXPECT_NEAR(toDb(4 / output[0][256 + 288]), needed_db * (1 - std::exp(-6.0 / 8)), 0.1);
}

TEST_F(Bvlimiter, TheInnerSwitchTakesAwayTheLimitingAndTheLatency) {
    const Channels loud{noise(512, 4), noise(512, 4, 2)};
    // A state that does not mention the inner switch turns it off, even while the outer one is on.
    ASSERT_EQ(limiter.set_blob(k_state_blob, from_hex(k_default_settings)), ZDSP_OK);
    EXPECT_EQ(limiter.run(loud), loud);
    EXPECT_EQ(limiter.latency(), 0);
    ASSERT_EQ(limiter.set_float(k_inner_switch, 1), ZDSP_OK);
    EXPECT_EQ(limiter.latency(), 288);
}

TEST_F(Bvlimiter, TakesAStatePaddedWithZerosUpTo256Bytes) {
    std::string state = from_hex("0a05 4500000040 1001"); // 2 ms of lookahead
    state.resize(257);
    EXPECT_EQ(limiter.set_blob(k_state_blob, state), ZDSP_ERR_CHANNELS);
    // The zeros after the message are ignored, and 2 ms give 96 samples. Reading back takes 87
    // bytes, however short the state was that went in.
    EXPECT_EQ(limiter.set_blob(k_state_blob, state.substr(0, 256)), ZDSP_OK);
    EXPECT_EQ(limiter.latency(), 96);
    EXPECT_EQ(limiter.read_status(k_state_blob, 86), ZDSP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(limiter.read_status(k_state_blob, 87), ZDSP_OK);
}

TEST_F(Bvlimiter, RefusesMoreThanItsMemoryHolds) {
    EXPECT_EQ(limiter.prepare(48000, 3, 3), ZDSP_ERR_CHANNELS);
    const zdsp_static_parameters_common long_blocks{2, 2, 257};
    EXPECT_EQ(zdsp_bvlimiter_init_static(limiter.get(), &long_blocks, nullptr, 0), ZDSP_ERR_CHANNELS);
}

TEST_F(Bvlimiter, ProbesTheGainsThatItApplies) {
    // Four blocks let the gain settle and fill the delay, so the delayed input is 2 throughout the
    // recorded block and the last output is twice the last gain.
    const Signal level(1024, 2.0f);
    limiter.run({level, level});
    limiter.record_probes();
    const Channels output = limiter.run({Signal(256, 2.0f), Signal(256, 2.0f)});
    EXPECT_EQ(limiter.probe_ids, (std::vector{0, 1, 2}));
    EXPECT_EQ(limiter.probes[k_probe_output], output);
    EXPECT_EQ(2 * limiter.probes[k_probe_gains].at(0).at(255), output[0][255]);
}

} // namespace
} // namespace zdsp::bvlimiter
