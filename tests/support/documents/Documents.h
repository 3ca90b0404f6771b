/// Makes configuration documents in-process, with the keys of this build, for tests, benchmarks and fuzzers.
/// Link zelvo_test_documents.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <string_view>

namespace zelvo::test {

/// Content by item name.
using AssetFiles = std::map<std::string, std::string>;

/// Every file under the folder, named by its relative path; none when there is no such folder.
AssetFiles readAssetFolder(const std::string& path);

/// An "Assets" element, to go inside a "Configuration" element.
std::string assetsXml(const AssetFiles& files);

/// Puts "Configuration" elements into a root with a compatible version and a valid integrity value.
std::string stampDocument(std::string_view configurationsXml);

/// The enciphered form of any text: a stamped document, an external configuration or a custom filter.
std::string encipher(std::string_view xml);
/// The same with another document key: the AES key, then the initialisation vector, 32 bytes in all.
std::string encipher(std::string_view xml, const juce::MemoryBlock& documentKey);

/// The content of a configuration file that holds these "Configuration" elements.
inline std::string packDocument(std::string_view configurationsXml) {
    return encipher(stampDocument(configurationsXml));
}

} // namespace zelvo::test
