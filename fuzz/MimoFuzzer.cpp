/// A MIMO filter file, as the matrix convolver reads it from a tuning's assets: read and played. The file is
/// the head of a bundle whose items may name the example and the stream (Host.h).
///
/// The library takes these files only as XML. The message form of a filter reaches it only as the filter of
/// a module, which fuzz_mimo_preset covers.

#include "effects/mimo/MimoPreset.h"
#include "fuzz/support/Host.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    const auto root = zelvo::parseXml(input.head.data(), input.head.size());
    if (root == nullptr)
        return 0;
    try {
        MimoPreset().readFromXml(*root);
    } catch (const std::runtime_error&) { // how the reader refuses; the processor logs it and plays on
    }
    playFilterFile("MIMO", input);
    return 0;
}
