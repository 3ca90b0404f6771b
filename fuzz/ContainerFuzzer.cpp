/// A configuration file: the enciphered container around the document, and the document's own checks, up to
/// playing its last configuration.
///
/// XML without an integrity value gets the right one, so that a saved input does not depend on the keys of
/// the build that found it. A gzip stream is enciphered as it is, which leaves its header, checksum and
/// length to the mutations. Input in the enciphered form only deciphers with the keys it was made with.
/// The file is the head of a bundle whose items may name the stream (Host.h).

#include "config/ConfigurationManager.h"
#include "fuzz/support/Container.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

namespace {

std::string stamped(std::string_view input) {
    if (!input.starts_with('<'))
        return std::string(input);
    auto root = zelvo::parseXml(input.data(), input.size());
    if (root == nullptr || root->hasAttribute("validationHash"))
        return std::string(input);
    stamp(*root);
    return xmlText(*root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    const std::string file = containerOf(stamped(input.head));
    ConfigurationManager& manager = ConfigurationManager::getInstance();
    manager.unload();

    juce::MemoryInputStream stream(file.data(), file.size(), false);
    bool loaded = false;
    try {
        loaded = manager.loadFromStream(&stream);
    } catch (const std::runtime_error&) { // another version
        require(!manager.isLoaded() && manager.getNumberOfConfigurations() == 0,
                "a refused version loads nothing");
        return 0;
    }
    require(loaded == manager.isLoaded(), "a document counts as loaded exactly on success");
    if (loaded)
        Host::ofLoadedDocument(Stream::of(input)).start();
    return 0;
}
