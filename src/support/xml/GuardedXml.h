/// The way in for all XML from outside: documents, state blobs, presets and filter files.
/// JUCE's parser recurses once for every level of nesting, so the text is checked before it gets there.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace zelvo {

inline constexpr int kMaxXmlDepth = 64;

/// The root element, or null when the text does not parse. That includes nesting beyond `kMaxXmlDepth`,
/// and whatever could hide nesting: entity declarations, a stray "&" or "<", broken UTF-8. Text right
/// after a processing instruction is refused too.
std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text);

/// The same for the bytes of a file, which may begin with a byte-order mark.
std::unique_ptr<juce::XmlElement> parseXml(const void* bytes, size_t size);

} // namespace zelvo
