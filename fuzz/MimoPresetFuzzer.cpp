/// A filter preset of the MIMO convolution module, as the modules that use one decode it: played in the
/// examples of those. The message is the head of a bundle whose items may name the example and the stream
/// (Host.h).

#include "fuzz/support/Host.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    playModuleFilter({"sfx_dsp", "Wyndolar2"}, Bundle::fromBytes(asText(data, size)));
    return 0;
}
