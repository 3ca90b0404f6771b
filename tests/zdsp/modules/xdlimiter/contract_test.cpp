#include "tests/zdsp/modules/module_contract.h"
#include "zdsp/modules/xdlimiter/xdlimiter.h"

namespace zdsp::test {
namespace {

/// Nothing but the built-in model: a high shelf at 1950 Hz and a peak at 910 Hz.
const std::string k_default_channel = "f23e33 ca3e30 ca3e15 0804 1500c0f344 1d0000c0c1 25cdcc4c3f 2801 3001"
                                      "d23e15 0802 1500806344 1d0000a040 2500000040 2801 3001";

INSTANTIATE_TEST_SUITE_P(Xdlimiter, ModuleContract,
                         testing::Values(module_facts{
                             .memory_size = zdsp_xdlimiter_get_memory_size(),
                             .init = zdsp_xdlimiter_init,
                             .module_id = 65548,
                             .enable_blob = 1002,
                             .short_enable_status = ZDSP_ERR_CODEC,
                             .state_blob = 1003,
                             .initial_state = k_default_channel + k_default_channel,
                             // A right channel with another model, a maximum and a gain; linked.
                             .other_state = k_default_channel +
                                            "f23e31 ca3e22 ca3e15 0804 150080bb44 1d0000a0c1 250000803f 2801"
                                            "3001 d23e07 0802 1500002f44 ad3f000040c1 dd3f00004040 f83e01",
                         }));

} // namespace
} // namespace zdsp::test
