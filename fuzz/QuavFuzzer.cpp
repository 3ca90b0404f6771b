/// A Quav filter file: read, written back and played.

#include "effects/sonvale/QuavFilter.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const auto root = zelvo::parseXml(data, size);
    if (root == nullptr)
        return 0;
    QuavFilter filter("", 0);
    if (!filter.readFromXml(*root, false)) {
        require(filter.getChannels().empty(), "a refused file leaves no channels");
        return 0;
    }
    const bool base64Data = size % 2 == 0;
    require(QuavFilter("", 0).readFromXml(*filter.writeToXml(base64Data), false),
            "a written file can be read");
    playFilterFile("Quav", asText(data, size));
    return 0;
}
