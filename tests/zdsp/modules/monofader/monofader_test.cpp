/*
 * Runs the shared module contract, then checks a fader that adds a signed part of the opposite
 * channel to each channel. The balance arrives as a state message or a float parameter, and the
 * expected samples are built from a table of gains.
 */
#include "zdsp/modules/monofader/monofader.h"

#include "tests/zdsp/modules/module_contract.h"

namespace zdsp::monofader {
namespace {

using namespace zdsp::test;
using namespace zelvo::test;

// A balance of 0 would pass the input unchanged, so set_up picks 0.25 to make the contract's audio
// runs mix. One byte too many has its own status here, unlike a message cut short.
INSTANTIATE_TEST_SUITE_P(Monofader, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_monofader_get_memory_size(),
                             .init = zdsp_monofader_init,
                             .module_id = 65552,
                             .enable_blob = 1200,
                             .state_blob = 1201,
                             .initial_state = "",
                             .other_state = "0d 00 00 00 3f", // 0.5
                             .overlong_state_status = ZDSP_ERR_CHANNELS,
                             .set_up = [](test_module& fader) { fader.set_float(k_param_balance, 0.25f); },
                         }));

TEST(Monofader, MixesEachChannelWithTheOther) {
    test_module fader{zdsp_monofader_get_memory_size(), zdsp_monofader_init};
    fader.set_blob(k_enable_blob, word(1));
    ASSERT_EQ(fader.prepare(), ZDSP_OK);
    const Channels input{noise(512), noise(512, 1.0, 2)};

    // Own gain is 1 - |balance| / 2 and the other's is balance / 2: -0.5 gives 0.75 and -0.25, and
    // 2 gives a full swap.
    const float cases[][3] = {{-1, 0.5f, -0.5f},    {-0.5f, 0.75f, -0.25f}, {0, 1, 0},
                              {0.5f, 0.75f, 0.25f}, {1, 0.5f, 0.5f},        {2, 0, 1}};
    for (const auto& [balance, own, other] : cases) {
        // 0x0d is the protobuf tag of field 1 as a 32-bit float.
        ASSERT_EQ(fader.set_blob(k_state_blob, "\x0d" + word(balance)), ZDSP_OK);
        const Channels output = fader.run(input);
        for (const size_t c : {0, 1}) {
            std::vector<double> expected;
            for (size_t i = 0; i < input[c].size(); ++i)
                expected.push_back(double{own} * input[c][i] + double{other} * input[1 - c][i]);
            EXPECT_LT(maxError(output[c], expected), 1e-6) << balance;
        }
    }
    // The balance is still 2, so unswapped output can only come from disabling.
    fader.set_blob(k_enable_blob, word(0));
    EXPECT_EQ(fader.run(input), input);
}

TEST(Monofader, RefusesOneChannelAndOtherAddresses) {
    test_module fader{zdsp_monofader_get_memory_size(), zdsp_monofader_init};
    EXPECT_EQ(fader.prepare(48000, 1, 1), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(fader.set_float(k_param_balance | 1 << 8, 1), ZDSP_ERR_UNKNOWN_PARAM);
    EXPECT_EQ(fader.read_status(k_state_blob, 4), ZDSP_ERR_BUFFER_TOO_SMALL);
}

} // namespace
} // namespace zdsp::monofader
