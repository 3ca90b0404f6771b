/// JUCE's binary form of XML: a magic word, a length, UTF-8 text and a zero byte. JUCE's own reader would
/// hand the text to the unguarded parser, and its writer adds an XML declaration, which our states do not
/// have.
#pragma once

#include "support/xml/GuardedXml.h"

#include <algorithm>
#include <limits>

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

/// What to make of a stated length beyond the data.
enum class BlobLength {
    upToTheData, ///< the text ends with the data
    exact,       ///< the blob is damaged: its writer always states the length of the text that it wrote
};

/// Null for anything but a blob. The text ends at its stated length, or with the data when that comes first
/// and `lengths` allows it.
inline std::unique_ptr<juce::XmlElement> parseXmlBlob(const void* data, int size,
                                                      BlobLength lengths = BlobLength::upToTheData) {
    constexpr int kHeaderSize = 8;

    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr || size <= kHeaderSize ||
        juce::ByteOrder::littleEndianInt(bytes) != kXmlBlobMagicWord)
        return nullptr;
    const juce::uint32 length = juce::ByteOrder::littleEndianInt(bytes + 4);
    const auto available = static_cast<juce::uint32>(size - kHeaderSize);
    if (length == 0 || length > static_cast<juce::uint32>(std::numeric_limits<int>::max()) ||
        (lengths == BlobLength::exact && length > available))
        return nullptr;
    return parseXml(bytes + kHeaderSize, std::min(length, available));
}

} // namespace zelvo
