/// An external configuration: the file beside the configuration file that holds a configuration's content.
/// Its bundle is the document fuzzer's, with a "Configuration" element as the head. The file is enciphered
/// with the build's keys and read when the instance is made.

#include "config/ConfigurationManager.h"
#include "fuzz/support/Container.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace zelvo::fuzz;
namespace fs = std::filesystem;

namespace {

constexpr const char* kExternalName = "external.config";

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

const fs::path& folder();

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
}

/// A configuration file whose only configuration is external, loaded once.
const fs::path& folder() {
    static const fs::path made = [] {
        std::string name = (fs::temp_directory_path() / "zelvo-external-XXXXXX").string();
        require(mkdtemp(name.data()) != nullptr, "a temporary folder can be made");

        const Bundle document{R"(<Zelvo><ExportVersion major="3" minor="0" patch="9"/>)"
                              R"(<Configuration name="Outside" external=")" +
                              std::string(kExternalName) + R"("/></Zelvo>)"};
        const fs::path file = fs::path(name) / "main.config";
        write(file, containerOf(documentXml(document, true)));
        require(ConfigurationManager::getInstance().loadConfigurationFile(file.c_str()),
                "the configuration file loads");
        return fs::path(name);
    }();
    // After the path, so that it is removed before the path is destroyed.
    [[maybe_unused]] static const bool removed = std::atexit(removeFolder) == 0;
    return made;
}

/// A head that is not XML stays as it is.
std::string externalXml(const Bundle& bundle) {
    auto root = zelvo::parseXml(bundle.head.data(), bundle.head.size());
    if (root == nullptr)
        return bundle.head;
    if (!packItems(bundle, *root))
        return {};
    return xmlText(*root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    const std::string xml = externalXml(input);
    if (xml.empty())
        return 0;
    write(folder() / kExternalName, containerOf(xml));
    Host::ofLoadedDocument(Stream::of(input)).exercise();
    return 0;
}
