/*
 * Drives the module with hand-encoded states and filter presets and compares delays, tone levels
 * and fades with values worked out beforehand. Small helpers encode gains and peak filters; the
 * fixture enables and prepares one module and measures how loud a tone leaves each side. The
 * module keeps its audio history from one run to the next, so the order of settings, runs and
 * resets within a test matters.
 */
#include "zdsp/modules/wyndolar/wyndolar.h"

#include "tests/support/FilterBlobs.h"
#include "tests/zdsp/modules/module_contract.h"

namespace zdsp::wyndolar {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;
using namespace zelvo::test::wire;

// The preset's delay of 1792 is one below the 1793 that counts as no entry further down, so the
// contract is checked right at that limit.
INSTANTIATE_TEST_SUITE_P(
    Wyndolar, ModuleContract,
    testing::Values(module_facts{
        .memory_size = zdsp_wyndolar_get_memory_size(),
        .init = zdsp_wyndolar_init,
        .module_id = 65541,
        .enable_blob = 802,
        .state_blob = 807,
        // A peak in slot 4 of the second list, two bass channels below 120 Hz, six gains and a balance.
        .other_state = "0a0212000a04080112000a04080212000a04080312000a04080412000a04080512000a0408061200"
                       "0a04080712000a04080812000a040809120012021200120408011200120408021200120408031200"
                       "12170804121308021500007a441d0000c040250000803f3001120408051200120408061200120408"
                       "0712001204080812001204080912001a0212001a04080112001a04080212001a04080312001a0408"
                       "0412001a04080512001a04080612001a04080712001a04080812001a04080912002d0000f0423002"
                       "3a1e0d0000803f15000000401d0000404025000080402d0000003f350000803e45000000bf",
        .set_up = [](test_module& m) { m.set_blob(806, diagonalPreset(1, 1792)); },
    }));

std::string gains(const Signal& values = Signal(6, 1)) {
    std::string fields;
    for (int k = 0; k < 6; ++k)
        fields += real(k + 1, values[k]);
    return nested(7, fields);
}

// The filter is centred on 3000 Hz, so a tone there gets the full gain while one at 187.5 Hz, four
// octaves lower, is left almost alone.
std::string peak_filter(int list, int slot, float gain_db) {
    return nested(list, integer(1, slot) + nested(2, integer(1, 2) + real(2, 3000) + real(3, gain_db) +
                                                         real(4, 1) + integer(6, 1)));
}

class Wyndolar : public testing::Test {
protected:
    Wyndolar() {
        subject.set_blob(k_enable_blob, word(1));
        subject.prepare();
    }

    /// The levels that come out for a tone with these amplitudes.
    void expect_levels(double hz, std::pair<double, double> in, std::pair<double, double> out) {
        // Both test frequencies fit whole cycles into the last 2048 samples (8 at 187.5 Hz, 128 at
        // 3000 Hz), so the amplitude can be read exactly. The 4096 samples before them let delays
        // and filters settle.
        const Channels output =
            subject.run({sine(6144, hz, 48000, in.first), sine(6144, hz, 48000, in.second)});
        EXPECT_NEAR(amplitudeAt(tail(output[0], 2048), hz, 48000), out.first, 0.02);
        EXPECT_NEAR(amplitudeAt(tail(output[1], 2048), hz, 48000), out.second, 0.02);
    }

    test_module subject{zdsp_wyndolar_get_memory_size(), zdsp_wyndolar_init};
};

TEST_F(Wyndolar, StaysAlignedWithTheMatrixOnOffAndFading) {
    // The other parts wait for as long as the matrix claims to delay, which counts as 0 below 0.
    const Signal straight{1};
    const Signal across{0};
    // The second preset is an identity matrix whose delay of -1 has to count as 0.
    for (const auto& [preset, delay] : {std::pair{diagonalPreset(1, 100), 100},
                                        {mimoPreset({straight, across, across, straight}, -1), 0}}) {
        test_module module{zdsp_wyndolar_get_memory_size(), zdsp_wyndolar_init};
        module.set_blob(k_enable_blob, word(1));
        module.prepare();
        ASSERT_EQ(module.set_blob(k_filter_blob, preset), ZDSP_OK);
        constexpr std::ptrdiff_t k_stretch = 10240;
        // Different seeds make a leak from one channel into the other show up as an error.
        const Channels input{noise(3 * k_stretch, 1, 1), noise(3 * k_stretch, 1, 2)};
        Signal output;
        for (int stretch = 0; stretch < 3; ++stretch) {
            // On, off and on again without a reset, so both fades fall inside the compared output,
            // and the latency must not move while the matrix is off.
            module.set_blob(k_mimo_enable_blob, word(stretch == 1 ? 0 : 1));
            EXPECT_EQ(module.latency(), 768 + 256 + delay);
            const auto cut = [&](int c) {
                return Signal(input[c].begin() + stretch * k_stretch,
                              input[c].begin() + (stretch + 1) * k_stretch);
            };
            std::ranges::copy(module.run({cut(0), cut(1)})[1], std::back_inserter(output));
        }
        EXPECT_LT(maxError(output, delayed(input[1], 768 + 256 + delay)), 1e-4) << delay;
    }
}

TEST_F(Wyndolar, MatrixTakesTheSidesOnlyAndCrossfades) {
    // Equal channels are all centre, so the matrix gain of 0.5 leaves them at 1. A lone left
    // channel is all side and gets halved.
    subject.set_blob(k_filter_blob, diagonalPreset(0.5f));
    expect_levels(3000, {1, 1}, {1, 1});
    const Channels left_only{Signal(8192, 1), Signal(8192)};
    // Fills the delays with the constant, so that the next run shows nothing but the fade.
    subject.run(left_only);
    subject.set_float(k_param_mimo_enabled, 0);
    const Signal output = subject.run(left_only)[0];
    // The fade starts at sample 256 and takes 4096: sample 2304 is halfway, at 0.75, and from 4352
    // on the output is 1.
    for (int k = 0; k < 8192; ++k)
        ASSERT_NEAR(output[k], 0.5 + 0.5 * std::clamp((k - 256) / 4096.0, 0.0, 1.0), 1e-4) << k;
}

TEST_F(Wyndolar, EntryThatCannotBeAlignedCountsAsNone) {
    const Channels input{noise(2048, 1, 1), noise(2048, 1, 2)};
    // One delay is a sample too long, the other preset has impulse responses of unequal length.
    // Both are accepted, yet they displace the usable entry: latency falls to 768 and the gain of
    // 2 is not heard.
    for (const std::string& preset : {diagonalPreset(2, 1793), mimoPreset({{2, 2}, {2}, {2}, {2}}, 10)}) {
        subject.set_blob(k_filter_blob, diagonalPreset(2, 100));
        ASSERT_EQ(subject.set_blob(k_filter_blob, preset), ZDSP_OK);
        subject.ops().reset(subject.get());
        EXPECT_EQ(subject.latency(), 768);
        EXPECT_LT(maxError(subject.run(input)[0], delayed(input[0], 768)), 1e-5);
    }
}

TEST_F(Wyndolar, EachPartHasItsGainsAndFilters) {
    // List 1 halves and list 3 doubles at 3000 Hz. In phase gives 0.4 and 0.5 * 2 = 1, right alone
    // 0.6 * 0.5 = 0.3, opposite phases 0.7 * 0.5 = 0.35. The 20 dB of slot 12 must show up
    // nowhere.
    subject.set_blob(k_state_blob,
                     real(5, 750) + integer(6, 2) + gains({0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f}) +
                         peak_filter(1, 9, -6.0206f) + peak_filter(3, 2, 6.0206f) + peak_filter(2, 12, 20));
    expect_levels(187.5, {1, 1}, {0.2, 0.3});
    expect_levels(3000, {1, 1}, {0.4, 1});
    expect_levels(3000, {0, 1}, {0, 0.3});
    expect_levels(3000, {1, -1}, {0.35, 0.35});

    // A right centre gain of -20 dB and a filter raised to 20 dB cancel, which keeps the right at
    // 1. The left ends at 0.9 because the refused 7.5 leaves the earlier value in place.
    EXPECT_EQ(subject.set_float(k_param_center_right_gain, -20), ZDSP_OK);
    EXPECT_EQ(subject.set_float(3 | 7 << 8, 0.9f), ZDSP_OK);
    EXPECT_EQ(subject.set_float(3 | 7 << 8, 7.5f), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(subject.set_float(3 | 3 << 8, 20), ZDSP_OK);
    EXPECT_EQ(subject.set_float(3 | 3 << 8 | 1 << 14, 0), ZDSP_ERR_CHANNELS);
    expect_levels(3000, {1, 1}, {0.9, 1});

    subject.set_blob(k_state_blob, "");
    expect_levels(3000, {1, 0.5}, {0, 0});
    subject.set_blob(k_state_blob, integer(6, 3) + real(8, 1));
    expect_levels(3000, {1, 0}, {0.5, 0.5});
}

TEST_F(Wyndolar, RepeatedStateLeavesTheFiltersRunning) {
    const std::string too_steep =
        nested(2, nested(2, integer(1, 6) + real(2, 9000) + integer(5, 1000) + integer(6, 1)));
    const std::string state = gains() + peak_filter(1, 0, 12) + too_steep;
    const Channels input{noise(2048, 1, 1), noise(2048, 1, 2)};
    Channels outputs[2];
    for (const bool repeated : {false, true}) {
        // Preparing starts both rounds from the same condition. The first run then fills the
        // filter histories, so a repeated state that cleared them would break the bit-exact
        // comparison.
        subject.set_blob(k_state_blob, state);
        subject.prepare();
        subject.run(input);
        if (repeated)
            subject.set_blob(k_state_blob, state);
        outputs[repeated] = subject.run(input);
    }
    EXPECT_TRUE(outputs[0] == outputs[1]);
}

} // namespace
} // namespace zdsp::wyndolar
