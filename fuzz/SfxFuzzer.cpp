/// An SFX project file: read and played.

#include "effects/sfx/SFXProject.h"
#include "fuzz/support/Host.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (SFXProject().readFromXml(zelvo::parseXml(data, size).get()) == 0)
        playFilterFile("SFX", asText(data, size));
    return 0;
}
