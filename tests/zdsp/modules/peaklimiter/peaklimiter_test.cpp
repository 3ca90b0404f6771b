/*
 * Tests the limiter at two levels: as a module driven through blobs and float parameters, and as
 * the bare core with its own memory, threshold and side chain. Most module tests feed a loud burst
 * followed by a quiet stretch and read the gain back from the output, allowing for the latency.
 * The fixture enables and prepares the limiter first; parameters set in a test stay in force for
 * its later runs.
 */
#include "zdsp/modules/peaklimiter/peaklimiter.h"

#include "tests/zdsp/modules/module_contract.h"
#include "zdsp/modules/peaklimiter/peak_limiter.h"

#include <cmath>

namespace zdsp::peaklimiter {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

INSTANTIATE_TEST_SUITE_P(Peaklimiter, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_peaklimiter_get_memory_size(),
                             .init = zdsp_peaklimiter_init,
                             .module_id = 65554,
                             .enable_blob = 1400,
                             .short_enable_status = ZDSP_ERR_CODEC,
                             .state_blob = 1401,
                             .initial_state = "0a14 0d0000fa43 1500002041 2d00002041 3500004842 1001",
                             .other_state = "0a23 0d0000c842 1500000040 1d00004040 250000803f 2d0000a040"
                                            "350000a041 3d0000c040",
                         }));

// In frames: at 48 kHz, 48 frames are a millisecond and the burst ends at frame 9600.
constexpr size_t k_latency = 32;
constexpr size_t k_ms = 48;
constexpr size_t k_burst_end = 200 * k_ms;

/// 12 dB over full scale, then 0.5 to show the gain as it recovers.
Signal burst_then_quiet() {
    // The quiet part lies below full scale, so attenuation seen there is left over from the burst.
    Signal signal(768 * k_ms, 0.5f);
    std::fill_n(signal.begin(), k_burst_end, 4.0f);
    return signal;
}

class Peaklimiter : public testing::Test {
protected:
    Peaklimiter() {
        limiter.set_blob(k_enable_blob, word(1));
        limiter.prepare();
    }

    void set(zdsp_param_address address, float value) {
        ASSERT_EQ(limiter.set_float(address, value), ZDSP_OK);
    }

    /// Leaves all the work to the fast envelope.
    void silence_slow_envelope() { set(k_param_slow_breakpoint, 20); }

    Signal recovery() { return limiter.run({burst_then_quiet(), burst_then_quiet()})[0]; }

    // The 0.5 input divided by the output gives the remaining attenuation: an output of 0.25 means
    // about 6 dB. The signal ends 568 ms after the burst, so with the latency added
    // `ms_after_burst` may be at most 567.
    static double reduction_db(const Signal& recovery, size_t ms_after_burst) {
        return toDb(0.5 / recovery[k_burst_end + k_latency + ms_after_burst * k_ms]);
    }

    test_module limiter{zdsp_peaklimiter_get_memory_size(), zdsp_peaklimiter_init};
};

TEST_F(Peaklimiter, IsAPureDelayUpToFullScale) {
    const Channels input{noise(2048, 0.99), noise(2048, 0.5, 2)};
    const Channels output = limiter.run(input);
    EXPECT_LT(maxError(output[0], delayed(input[0], k_latency)), 1e-6);
    EXPECT_LT(maxError(output[1], delayed(input[1], k_latency)), 1e-6);
    EXPECT_EQ(limiter.latency(), k_latency);
}

TEST_F(Peaklimiter, KeepsSuddenBurstsAtFullScale) {
    // The onsets fall 0, 7 and 15 frames past a multiple of 256, so a burst need not start on a
    // block boundary. The limit of 1.02 allows about 0.17 dB of overshoot.
    for (const double level_db : {1.0, 3.0, 7.0, 13.0, 20.0})
        for (const size_t onset : {256, 263, 271}) {
            limiter.prepare();
            const Channels bursts{delayed(noise(4096, fromDb(level_db)), onset),
                                  delayed(sine(4096, 90, 48000, fromDb(level_db)), onset)};
            for (const Signal& channel : limiter.run(bursts))
                EXPECT_LT(peak(channel), 1.02) << level_db << " dB at " << onset;
        }
}

TEST_F(Peaklimiter, SquareWavesSettleAtFullScaleWhateverTheInputGain) {
    Signal square = sine(12288, 440, 48000);
    for (float& sample : square)
        sample = std::copysign(1.0f, sample);
    for (const float gain_db : {0.0f, 3.0f, 6.0f, 12.0f}) {
        set(k_param_input_gain, gain_db);
        // Only the last 50 ms count, which leaves the gain time to settle after each change of
        // input gain.
        const double level = peak(tail(limiter.run({square, square})[0], 2400));
        EXPECT_GE(level, 0.9995) << gain_db;
        EXPECT_LE(level, 1.0075) << gain_db;
    }
}

// The louder channel needs a gain of 0.5 to come down from 2 to 1. Linked, the quiet one is halved
// too, to 0.25; unlinked, it keeps its 0.5.
TEST_F(Peaklimiter, TheLinkGivesBothChannelsTheSmallerGain) {
    const Channels input{Signal(1024, 0.5f), Signal(1024, 2.0f)};
    EXPECT_NEAR(limiter.run(input)[0].back(), 0.25, 0.003);
    set(k_param_link, 0);
    set(k_param_hold, 40); // Retuning must not bring the link back.
    limiter.record_probes();
    const Channels output = limiter.run(input);
    EXPECT_NEAR(output[0].back(), 0.5, 1e-6);
    EXPECT_NEAR(output[1].back(), 1.0, 0.01);
    // The input is a constant 2, so the last gain times 2 must equal the last output sample
    // exactly, whatever the delay.
    EXPECT_EQ(2 * limiter.probes[k_probe_gains].at(1).back(), output[1].back());
    EXPECT_EQ(std::vector(limiter.probe_ids.end() - 3, limiter.probe_ids.end()), (std::vector{1, 3, 2}));
}

TEST_F(Peaklimiter, ALastingReductionIsReleasedSlowly) {
    set(k_param_slow_smoother, 0);
    const Signal output = recovery();
    // The decibels decay with a time constant of 500 ms: from 12.04 dB to about 7.3 after 250 ms
    // and 4.4 after 500 ms.
    EXPECT_NEAR(reduction_db(output, 250), toDb(4) * std::exp(-0.5), 0.1);
    EXPECT_NEAR(reduction_db(output, 500), toDb(4) * std::exp(-1.0), 0.1);
}

TEST_F(Peaklimiter, TheHoldLetsGoAlongItsCurve) {
    // The burst needs about 12 dB of reduction, less than the breakpoint of 20. With a release of
    // 0 as well, only the hold curve remains to be seen.
    silence_slow_envelope();
    set(k_param_release, 0);
    set(k_param_hold, 100);
    const Signal output = recovery();
    for (const size_t ms : {10, 50, 80, 110}) {
        // The peak hold adds a millisecond.
        const double elapsed = std::min((static_cast<double>(ms) - 1) / 100, 1.0);
        // At 50 ms `elapsed` is 0.49, which leaves (1 - 0.2401)^2, or 0.577, of the 12.04 dB:
        // about 6.95 dB. At 110 ms it is capped at 1 and nothing remains.
        EXPECT_NEAR(reduction_db(output, ms), toDb(4) * std::pow(1 - elapsed * elapsed, 2), 0.1) << ms;
    }
}

TEST_F(Peaklimiter, TheAttackIsAOnePoleSmootherInDecibels) {
    set(k_param_attack, 10);
    // After one time constant, counted from frame 16, 63% of the 12.04 dB is reached, about 7.6
    // dB.
    EXPECT_NEAR(toDb(4 / recovery()[10 * k_ms + 16]), toDb(4) * (1 - std::exp(-1.0)), 0.2);
}

TEST_F(Peaklimiter, RecoversWithNoHoldAndTheShortestReleases) {
    silence_slow_envelope();
    set(k_param_hold, 0);
    // A frame lasts about 0.021 ms, so these releases are all shorter than one frame, where a
    // coefficient derived from the time could overflow or divide by zero.
    for (const float release_ms : {0.0f, 0.002f, 0.005f, 0.01f}) {
        set(k_param_release, release_ms);
        const Signal output = recovery();
        EXPECT_TRUE(allFinite(output)) << release_ms;
        EXPECT_NEAR(reduction_db(output, 20), 0, 0.01) << release_ms;
    }
}

TEST_F(Peaklimiter, FieldAddressesActLikePlainOnesAndStayOutOfTheState) {
    const std::string state = limiter.blob(k_state_blob);
    test_module twin{zdsp_peaklimiter_get_memory_size(), zdsp_peaklimiter_init};
    twin.set_blob(k_enable_blob, word(1));
    twin.prepare();
    // Field 3, for example, is plain address 4 on one limiter and 3 | 256 on the twin. Each field
    // gets a different value, so a mix-up between two of them can show in the audio.
    for (std::uint32_t field = 1; field <= 7; ++field) {
        set(field + 1, static_cast<float>(field));
        EXPECT_EQ(twin.set_float(field | 1 << 8, static_cast<float>(field)), ZDSP_OK);
    }
    // Set on the twin alone, yet both outputs must still be identical.
    EXPECT_EQ(twin.set_float(8 | 1 << 8, -20), ZDSP_OK);
    EXPECT_EQ(twin.set_float(9 | 1 << 8, 0), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(twin.set_float(9, 0), ZDSP_ERR_CHANNELS);
    EXPECT_TRUE(twin.run({burst_then_quiet(), burst_then_quiet()})[0] == recovery());
    EXPECT_EQ(limiter.blob(k_state_blob), state);
}

TEST_F(Peaklimiter, RefusesMoreThanItsMemoryHolds) {
    EXPECT_EQ(limiter.prepare(48000, 3, 3), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(limiter.ops().prepare(limiter.get(), 2, 2, 48000, 512), ZDSP_ERR_CHANNELS);
    // The state after init takes 24 bytes, so refusing 43 shows that a reader must offer more room
    // than the current message fills.
    EXPECT_EQ(limiter.read_status(k_state_blob, 43), ZDSP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(limiter.latency(), k_latency);
}

// The caller owns the memory, which has to outlive the limiter placed in it.
TEST(PeakLimiterCore, TakesASideChainAThresholdAndMoreLookahead) {
    const zdsp_peak_limiter_config config{.num_channels = 1, .max_frames = 1024};
    std::vector<std::int8_t> memory(zdsp_peak_limiter_get_memory_size(&config));
    std::int8_t* running = memory.data();
    zdsp_peak_limiter* limiter = nullptr;
    zdsp_peak_limiter_init(&limiter, &config, &running);
    EXPECT_EQ(zdsp_peak_limiter_prepare(limiter, 1, 48000, 0), -1);
    ASSERT_EQ(zdsp_peak_limiter_prepare(limiter, 1, 48000, 8), 0);

    const zdsp_peak_limiter_settings settings;
    const std::int32_t threshold_db = -12;
    zdsp_peak_limiter_set_thresholds(limiter, &threshold_db);
    // 100 ms would be 4800 frames but is capped at 512; 1 ms gives 48 frames plus 16. The last
    // pair stays in force for the audio below.
    for (const auto& [lookahead_ms, latency] : {std::pair{100.0f, 512}, {1.0f, 48 + 16}}) {
        const zdsp_peak_limiter_control control{.active = 1, .lookahead_ms = lookahead_ms};
        zdsp_peak_limiter_set(limiter, &control, &settings);
        EXPECT_EQ(zdsp_peak_limiter_get_latency(limiter), latency);
    }

    Channels audio{Signal(1024, 0.1f)};
    Channels side_chain{Signal(1024, 1.0f)};
    // The audio at -20 dB is itself under the threshold. The side chain at 0 dB exceeds it by 12
    // dB, and that reduction lands on the audio, giving -32 dB.
    zdsp_peak_limiter_process(limiter, pointers(audio).data(), pointers(side_chain).data(), 1024, 0);
    EXPECT_NEAR(toDb(audio[0].back()), -20 - 12, 0.1);
}

} // namespace
} // namespace zdsp::peaklimiter
