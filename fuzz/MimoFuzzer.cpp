/// A MIMO filter file, as XML or as a message: read, converted and played.

#include "effects/mimo/MimoPreset.h"
#include "fuzz/support/Host.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

namespace {

void readMessage(const void* data, size_t size) {
    juce::MemoryInputStream message(data, size, false);
    MimoPreset().readFromMessage(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) try {
    const auto root = zelvo::parseXml(data, size);
    if (root == nullptr) {
        readMessage(data, size);
        return 0;
    }
    MimoPreset preset;
    preset.readFromXml(*root);
    playFilterFile("MIMO", asText(data, size));

    juce::MemoryOutputStream message;
    preset.writeAsMessage(message);
    readMessage(message.getData(), message.getDataSize());
    return 0;
} catch (const std::runtime_error&) { // how these functions refuse
    return 0;
}
