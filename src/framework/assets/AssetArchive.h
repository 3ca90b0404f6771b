/// The text of an "Assets" element: a zip archive, one entry an item, in juce::MemoryBlock's text form.
/// The text comes from outside, so no size that it declares is trusted.
#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace zelvo {

using AssetItems = std::map<juce::String, juce::MemoryBlock>;

/// The most that all entries of one archive may inflate to.
inline constexpr size_t kMaxAssetBytes = size_t{64} << 20;

/// Throws std::runtime_error for damaged text, a damaged archive or too much content.
AssetItems decodeAssetArchive(const juce::String& text);

juce::String encodeAssetArchive(const AssetItems& items);

} // namespace zelvo
