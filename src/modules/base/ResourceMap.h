/// Named blobs that a module processor exports, so that a bare module can be set up like it elsewhere.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

using ResourceMap = std::map<std::string, std::vector<std::uint8_t>>;

namespace zdsp {

/// Bytes that someone else owns.
struct Bytes : std::span<const std::uint8_t> {
    Bytes(const void* data, std::size_t length) : span(static_cast<const std::uint8_t*>(data), length) {}
    Bytes(const std::vector<std::uint8_t>& bytes) : span(bytes) {}
    Bytes(const std::string& bytes) : Bytes(bytes.data(), bytes.size()) {}

    /// A word, or an array of words, as it lies in memory.
    template <class Value>
    static Bytes of(const Value& value) {
        static_assert(std::is_trivially_copyable_v<Value>);
        return {&value, sizeof value};
    }
};

/// Throws `std::runtime_error` for a name that is empty or taken.
void addResource(ResourceMap& resources, const std::string& name, Bytes bytes);
/// Under the name "defaults/" and the id.
void addDefaultsResource(ResourceMap& resources, int blobId, Bytes bytes);
void addResourcesToZip(const ResourceMap& resources, juce::ZipFile::Builder& zip, const juce::String& prefix);

} // namespace zdsp
