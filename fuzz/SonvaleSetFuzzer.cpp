/// A filter set of the sonvale module, as the module decodes it: played in the module's example. The message
/// is the head of a bundle whose items may name the stream (Host.h).

#include "fuzz/support/Host.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    playModuleFilter({"sonvale_dsp"}, Bundle::fromBytes(asText(data, size)));
    return 0;
}
