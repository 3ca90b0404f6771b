/// A filter preset of the MIMO convolution module, as the modules that use one decode it: played in the
/// examples of those.

#include "fuzz/support/Host.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    playModuleFilter({"sfx_dsp", "Wyndolar2"}, asText(data, size));
    return 0;
}
