/// JUCE's binary form of XML: a magic word, a length, UTF-8 text and a zero byte. JUCE's own reader would
/// hand the text to the unguarded parser, and its writer adds an XML declaration, which our states do not
/// have.
#pragma once

#include "support/xml/GuardedXml.h"

#include <algorithm>

namespace zelvo {

inline constexpr juce::uint32 kXmlBlobMagicWord = 0x21324356;

inline juce::MemoryBlock makeXmlBlob(const juce::XmlElement& root) {
    const juce::String text = root.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    juce::MemoryOutputStream blob;
    blob.writeInt(kXmlBlobMagicWord);
    blob.writeInt(static_cast<int>(text.getNumBytesAsUTF8()));
    blob.writeString(text);
    return blob.getMemoryBlock();
}

/// Null for anything but a blob. The text ends at its stated length or with the data, whichever comes first.
inline std::unique_ptr<juce::XmlElement> parseXmlBlob(const void* data, int size) {
    constexpr int kHeaderSize = 8;

    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr || size <= kHeaderSize ||
        juce::ByteOrder::littleEndianInt(bytes) != kXmlBlobMagicWord)
        return nullptr;
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return nullptr;
    return parseXml(bytes + kHeaderSize, static_cast<size_t>(std::min(length, size - kHeaderSize)));
}

} // namespace zelvo
