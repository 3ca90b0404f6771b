/// A Quav filter file: read, written back in both forms and played. The file is the head of a bundle whose
/// items may name the example and the stream (Host.h).

#include "effects/sonvale/QuavFilter.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

namespace {

/// Beyond this a round trip through both forms takes seconds under the sanitizers and covers nothing new.
constexpr size_t kMostTapsWrittenBack = 1 << 16;

size_t tapsOf(const QuavFilter& filter) {
    size_t taps = 0;
    for (const QuavFilterChannel& channel : filter.getChannels())
        for (const QuavCoefficients& block : channel.blocks)
            taps += block.taps.size() + block.sections.size();
    return taps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    const auto root = zelvo::parseXml(input.head.data(), input.head.size());
    if (root == nullptr)
        return 0;
    QuavFilter filter("", 0);
    if (!filter.readFromXml(*root, false)) {
        require(filter.getChannels().empty(), "a refused file leaves no channels");
        return 0;
    }
    if (tapsOf(filter) <= kMostTapsWrittenBack)
        for (const bool base64Data : {false, true})
            require(QuavFilter("", 0).readFromXml(*filter.writeToXml(base64Data), false),
                    "a written file can be read");
    playFilterFile("Quav", input);
    return 0;
}
