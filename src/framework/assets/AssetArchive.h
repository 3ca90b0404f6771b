/// The text of an "Assets" element: a zip archive, one entry an item, in juce::MemoryBlock's text form.
/// The text comes from outside, so no size that it declares is trusted.
#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

namespace zelvo {

using AssetItems = std::map<juce::String, juce::MemoryBlock>;

/// The most that all entries of one archive may inflate to.
inline constexpr size_t kMaxAssetBytes = size_t{64} << 20;

/// Nothing when the text holds no archive: bytes that are not one, or a byte count that is no size. Throws
/// std::runtime_error for text without a ".", for an archive whose entries cannot be read and for too much
/// content.
std::optional<AssetItems> decodeAssetArchive(const juce::String& text);

juce::String encodeAssetArchive(const AssetItems& items);

} // namespace zelvo
