/*
 * Checks the AGC by the gain it applies, block by block, against a small model in double
 * precision. The fixture writes the settings, enables and prepares the module, then plays blocks
 * with a known peak per channel and reads the gain back from a faint sample. Module and model both
 * carry an envelope and a gain from block to block, so they must see the same levels in the same
 * order. The other tests cover linking, recovery, partial states and refusals.
 */
#include "zdsp/modules/agc/agc.h"

#include "tests/zdsp/modules/module_contract.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace zdsp::agc {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

INSTANTIATE_TEST_SUITE_P(
    Agc, ModuleContract,
    testing::Values(module_facts{
        .memory_size = zdsp_agc_get_builtin_memory_size(),
        .init = zdsp_agc_init_builtin,
        .module_id = 65553,
        .enable_blob = 1300,
        .short_enable_status = ZDSP_ERR_CODEC,
        .enable_reads_back = false,
        .state_blob = 1301,
        .initial_state =
            "0a28 0d0000803f 1500004040 1d0000803f 2500003442 2d00004040 3500004041 3d000020c2 459a999940",
        .other_state = "0a0a 0d000060c1 250000c842 1001 5001", // -14 dB, 100 ms, linked, enabled
    }));

/// In the order of the message's fields.
struct settings {
    // start() casts this struct to eight floats and writes them to addresses 257 (target_db) to
    // 264 (hold_ms), so a member added, moved or of another type breaks the mapping.
    float target_db, rate, max_reduction_db, release_ms, attack_ms, max_boost_db, freeze_db, hold_ms;
};

struct reference_gain {
    double next(double level) {
        constexpr double k_block_ms = 256 / 48.0;
        // A hold of 100 ms is 18.75 blocks, rounded to 19: the 19th lower block in a row brings
        // the counter to 0 and lets the level fall. With no hold, the first lower block does.
        hold_left = level >= held ? std::lround(with.hold_ms / k_block_ms) : hold_left - 1;
        if (level >= held || hold_left <= 0)
            held = level;
        // The fall is linear in dB, 3 dB per release time: at 45 ms, 0.36 dB a block, and not
        // below the held level. Rises are immediate here and are smoothed in the next step.
        decaying = with.release_ms > 0 ? std::max(decaying - 3 * k_block_ms / with.release_ms, held) : held;
        smoothed =
            std::lerp(decaying, smoothed, with.attack_ms > 0 ? std::exp(-k_block_ms / with.attack_ms) : 0.0);
        // The block's own level decides, not the envelope, which goes on falling while the gain is
        // frozen.
        if (level > with.freeze_db) {
            const double error = smoothed + gain - with.target_db;
            // At rate 9 and an error of 10 dB or more, this is 9.2 dB/s, or 0.049 dB a block. Near
            // the target 0.2 dB/s remain, so the gain hovers around it.
            const double step = (0.2 + with.rate / 10 * std::min(std::abs(error), 10.0)) * k_block_ms / 1000;
            gain = std::clamp<double>(gain - std::copysign(step, error), -with.max_reduction_db,
                                      with.max_boost_db);
        }
        return gain;
    }

    settings with;
    double held = 0, decaying = 0, smoothed = 0, gain = 0;
    long hold_left = 0;
};

class Agc : public testing::Test {
protected:
    void start(const settings& with) {
        zdsp_param_address address = 1 << 8;
        for (const float value : std::bit_cast<std::array<float, 8>>(with))
            ASSERT_EQ(agc.set_float(++address, value), ZDSP_OK);
        agc.set_blob(k_enable_blob, word(1));
        ASSERT_EQ(agc.prepare(), ZDSP_OK);
    }

    /// The gains in dB that the last of these blocks meets. Each block has one peak, and a faint sample that
    /// shows the gain.
    std::pair<double, double> play(double left_db, double right_db, int blocks = 1) {
        // Far too small to be the peak of an audible block, yet its ratio of output to input is
        // exactly the gain at the block's first sample.
        constexpr float k_faint = 1e-20f;
        Channels input{impulse(256, 77, static_cast<float>(-fromDb(left_db))),
                       impulse(256, 255, static_cast<float>(fromDb(right_db)))};
        input[0][0] = input[1][0] = k_faint;
        Channels output;
        // At least one block is needed, since the return reads the last output.
        while (blocks-- > 0)
            output = agc.run(input);
        return {toDb(output[0][0] / k_faint), toDb(output[1][0] / k_faint)};
    }

    test_module agc{zdsp_agc_get_builtin_memory_size(), zdsp_agc_init_builtin};
};

TEST_F(Agc, TheGainFollowsItsRecurrenceAndHoldsThroughSilence) {
    // Silence and -60 dB lie below both freeze levels of -50 dB, so the gain must stand still
    // there. The 400 blocks at 0 dB are enough to reach the reduction limit of 5 dB.
    const std::pair<double, int> levels[] = {{-30, 300}, {-2, 3},  {-25, 80}, {-1000, 60},
                                             {-60, 20},  {0, 400}, {-24, 200}};
    for (const settings& with : {settings{-14, 9, 5, 45, 20, 7, -50, 100}, {-14, 18, 5, 0, 0, 7, -50, 0}}) {
        // Preparing again must also clear the envelope and gain, because the model beside it
        // starts anew.
        start(with);
        reference_gain expected{with};
        for (const auto& [level, blocks] : levels)
            for (int block = 0; block < blocks; ++block)
                ASSERT_NEAR(play(level, -20).first, expected.next(std::max(level, -240.0)), 0.01)
                    << level << " dB, block " << block;
    }
}

TEST_F(Agc, LinkedChannelsShareTheSmallerGainButTheProbeShowsTheirOwn) {
    start({-20, 18, 3, 10, 3, 2, -60, 0});
    EXPECT_NEAR(play(-40, 0, 100).first, 2, 1e-4);

    ASSERT_EQ(agc.set_float(k_param_channel_link, 1), ZDSP_OK);
    agc.record_probes();
    const auto [left, right] = play(-40, 0);
    EXPECT_NEAR(left, -3, 1e-4);
    EXPECT_NEAR(right, -3, 1e-4);
    EXPECT_EQ(agc.probes[k_probe_gains_db], (Channels{{2}, {-3}}));

    ASSERT_EQ(agc.set_float(10, 0), ZDSP_OK);
    EXPECT_EQ(play(-40, 0), std::pair(0.0, 0.0));
    // Over the two blocks since record_probes(), ids 1 and 2 come twice but 3 only once.
    EXPECT_EQ(agc.probe_ids, (std::vector{1, 3, 2, 1, 2}));
}

TEST_F(Agc, RecoversFromSamplesThatAreNotAudio) {
    start({-20, 18, 3, 10, 3, 2, -60, 0});
    // An infinite level kept in the envelope would never decay, and a NaN would spread to every
    // later gain.
    agc.run({Signal(256, INFINITY), Signal(256, NAN)});
    const auto [left, right] = play(-40, -40, 400);
    EXPECT_NEAR(left, 2, 1e-4);
    EXPECT_NEAR(right, 2, 1e-4);
}

TEST_F(Agc, AStateWithoutCoreSettingsLeavesThoseOfTheChannels) {
    start({-20, 18, 3, 10, 3, 2, -60, 0});
    ASSERT_EQ(agc.set_blob(k_state_blob, from_hex("5001")), ZDSP_OK);
    EXPECT_EQ(agc.blob(k_state_blob), from_hex("5001"));
    EXPECT_NEAR(play(0, 0, 100).first, -3, 1e-4);
}

TEST_F(Agc, RefusesWhatItCannotHold) {
    EXPECT_EQ(agc.prepare(48000, 3, 3), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(agc.ops().prepare(agc.get(), 2, 2, 48000, 257), ZDSP_ERR_CHANNELS);
    zdsp_io_buffer io = make_io_buffer(nullptr, 2, 128);
    EXPECT_EQ(agc.ops().process(agc.get(), &io), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(agc.set_float(3, 0), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(agc.set_float(2 << 8 | 2, 0), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(agc.read_status(k_enable_blob, 4), ZDSP_ERR_UNKNOWN_PARAM);
    // The initial state takes 42 bytes, but 49 are still too few: the buffer is measured against a
    // larger bound than the current message.
    EXPECT_EQ(agc.read_status(k_state_blob, 49), ZDSP_ERR_BUFFER_TOO_SMALL);

    const zdsp_static_parameters_common negative{-1, -1, 256};
    EXPECT_EQ(zdsp_agc_init(agc.get(), &negative, nullptr, 0), ZDSP_ERR_CHANNELS);
}

} // namespace
} // namespace zdsp::agc
