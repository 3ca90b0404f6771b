/*
 * Fills a resource map under unique names and copies its entries into a zip builder.
 */
#include "modules/base/ResourceMap.h"

#include <stdexcept>

namespace zdsp {

void addResource(ResourceMap& resources, const std::string& name, Bytes bytes) {
    if (name.empty())
        throw std::runtime_error("resource must have a name");
    // `try_emplace` leaves an existing entry as it was, so a failed call does not change the map.
    if (!resources.try_emplace(name, bytes.begin(), bytes.end()).second)
        throw std::runtime_error("resource name already exists");
}

void addDefaultsResource(ResourceMap& resources, int blobId, Bytes bytes) {
    addResource(resources, "defaults/" + std::to_string(blobId), bytes);
}

void addResourcesToZip(const ResourceMap& resources, juce::ZipFile::Builder& zip,
                       const juce::String& prefix) {
    constexpr int kBestCompression = 9;
    // The builder owns the stream and reads it only when the archive is written. The `true` makes
    // the stream keep its own copy, so the map may be gone by then.
    for (const auto& [name, bytes] : resources)
        zip.addEntry(new juce::MemoryInputStream(bytes.data(), bytes.size(), true), kBestCompression,
                     prefix + juce::String(name), juce::Time(0));
}

} // namespace zdsp
