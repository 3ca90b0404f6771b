/// An SFX project file: read and played. The file is the head of a bundle whose items may name the example
/// and the stream (Host.h).

#include "effects/sfx/SFXProject.h"
#include "fuzz/support/Host.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    if (SFXProject().readFromXml(zelvo::parseXml(input.head.data(), input.head.size()).get()) == 0)
        playFilterFile("SFX", input);
    return 0;
}
