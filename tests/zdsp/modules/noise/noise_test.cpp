/*
 * Runs the shared module contract on the noise module and checks that, even when enabled, it
 * returns its input bit for bit.
 */
#include "zdsp/modules/noise/noise.h"

#include "tests/zdsp/modules/module_contract.h"

namespace zdsp::test {
namespace {

INSTANTIATE_TEST_SUITE_P(Noise, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_noise_get_memory_size(),
                             .init = zdsp_noise_init,
                             .module_id = 65546,
                             .enable_blob = 930,
                         }));

TEST(Noise, LeavesTheSamplesUntouched) {
    test_module subject(zdsp_noise_get_memory_size(), zdsp_noise_init);
    subject.set_blob(noise::k_enable_blob, word(1));
    subject.prepare();
    // The silent second channel would reveal any added signal, however small, because the
    // comparison has no tolerance.
    const Channels input{zelvo::test::noise(512), zelvo::test::Signal(512)};
    EXPECT_EQ(subject.run(input), input);
}

} // namespace
} // namespace zdsp::test
