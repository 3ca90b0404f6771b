/*
 * Runs the shared module contract, then checks a stereo mixer by the share of the other channel in
 * each output: 0 passes, 1 swaps and 0.5 is mono. Tests change the mode by blob or float, and
 * expect_mix renders 1024 frames and compares them with a share worked out per frame. The share
 * carries over from run to run, so each `from` must match where the previous audio ended.
 */
#include "zdsp/modules/lr/lr.h"

#include "tests/zdsp/modules/module_contract.h"

#include <cmath>

namespace zdsp::lr {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

INSTANTIATE_TEST_SUITE_P(Lr, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_lr_get_memory_size(),
                             .init = zdsp_lr_init,
                             .module_id = 65543,
                             .enable_blob = 92,
                         }));

class Lr : public testing::Test {
protected:
    Lr() {
        module.set_blob(k_enable_blob, word(1));
        module.prepare();
    }

    /// Over the next four blocks, the other channel's share moves from `from` to `to` by 1 / `length` a
    /// frame.
    void expect_mix(double from, double to, int length = 480) {
        // Different noise on each side, since equal channels would come out the same at every
        // share.
        const Channels input{noise(1024), noise(1024, 1.0, 2)};
        std::vector<double> left, right;
        for (size_t i = 0; i < input[0].size(); ++i) {
            // The slope is fixed, not the duration: at a length of 480, going from 0 to 1 takes
            // 480 frames but from 0.5 to 1 only 240. Equal ends give a constant share.
            const double travelled = static_cast<double>(i) / length;
            const double share = to > from ? std::min(from + travelled, to) : std::max(from - travelled, to);
            left.push_back((1 - share) * input[0][i] + share * input[1][i]);
            right.push_back((1 - share) * input[1][i] + share * input[0][i]);
        }
        const Channels output = module.run(input);
        EXPECT_LT(maxError(output[0], left), 1e-6) << from << " to " << to;
        EXPECT_LT(maxError(output[1], right), 1e-6) << from << " to " << to;
    }

    test_module module{zdsp_lr_get_memory_size(), zdsp_lr_init};
};

TEST_F(Lr, FadesBetweenEveryPairOfModes) {
    constexpr double k_shares[] = {0, 1, 0.5};
    int previous = 0;
    // This order covers all six changes between two different modes, and each run outlasts its
    // fade.
    for (const int mode : {1, 2, 0, 2, 1, 0}) {
        ASSERT_EQ(module.set_blob(k_mode_blob, word(mode)), ZDSP_OK);
        expect_mix(k_shares[previous], k_shares[mode]);
        previous = mode;
    }
}

// 256 frames towards the swap leave the share at 256 / 480, about 0.53. It falls from there at the
// same slope and reaches 0 after 256 more frames.
TEST_F(Lr, AFadeTurnsRoundWhereItIs) {
    module.set_blob(k_mode_blob, word(k_mode_swap));
    module.run({Signal(256), Signal(256)});
    module.set_blob(k_mode_blob, word(k_mode_pass));
    expect_mix(256.0 / 480, 0);
}

TEST_F(Lr, EnablingAndResettingDoNotFade) {
    module.set_blob(k_enable_blob, word(0));
    module.set_blob(k_mode_blob, word(k_mode_swap));
    expect_mix(0, 0);
    module.set_blob(k_enable_blob, word(1));
    expect_mix(1, 1);
    module.set_blob(k_mode_blob, word(k_mode_mono));
    module.ops().reset(module.get());
    expect_mix(0.5, 0.5);
}

TEST_F(Lr, TheFadeAfterANewLengthStartsWithoutAJump) {
    module.set_blob(k_mode_blob, word(k_mode_swap));
    expect_mix(0, 1);
    ASSERT_EQ(module.set_blob(k_fade_time_blob, word(0.02f)), ZDSP_OK);
    module.set_blob(k_mode_blob, word(k_mode_pass));
    expect_mix(1, 0, 960);

    // 0.01 s, mono, active
    ASSERT_EQ(module.set_blob(k_settings_blob, from_hex("0d0ad7233c 1002 5001")), ZDSP_OK);
    // No audio has run since the share reached 0, so starting at 0.5 shows that the settings
    // message put mono in force without a fade.
    module.set_blob(k_mode_blob, word(k_mode_swap));
    expect_mix(0.5, 1);
}

TEST_F(Lr, RefusedSettingsChangeNothing) {
    module.set_blob(k_mode_blob, word(k_mode_swap));
    for (const float seconds : {-1.0f, NAN, INFINITY, 1e6f}) {
        EXPECT_EQ(module.set_blob(k_fade_time_blob, word(seconds)), ZDSP_ERR_CHANNELS) << seconds;
        EXPECT_EQ(module.set_blob(k_settings_blob, "\x0d" + word(seconds)), ZDSP_ERR_CHANNELS) << seconds;
    }
    // The first message has a whole mode field but a float cut short; the second repeats its last
    // field. Neither may change the mode.
    for (const char* damaged : {"1002 0d00", "0d0ad7233c 1002 5001 5001"})
        EXPECT_EQ(module.set_blob(k_settings_blob, from_hex(damaged)), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(module.blob(k_fade_time_blob), word(0.01f));
    EXPECT_EQ(module.blob(k_mode_blob), word(k_mode_swap));
    expect_mix(0, 1);
}

TEST_F(Lr, OnlyTheSecondAddressReachesMono) {
    EXPECT_EQ(module.set_float(k_param_mode, 2), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(module.set_float(k_param_mode, 0.6f), ZDSP_OK);
    expect_mix(0, 1);
    // The fraction is dropped: 2.9 selects mode 2.
    EXPECT_EQ(module.set_float(k_param_any_mode, 2.9f), ZDSP_OK);
    expect_mix(1, 0.5);
    EXPECT_EQ(module.set_float(k_param_active | 1 << 8, 0), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(module.set_float(k_param_active, 0), ZDSP_OK);
    expect_mix(0, 0);
}

} // namespace
} // namespace zdsp::lr
