/// Reads JUCE's binary form of XML, as `copyXmlToBinary` writes it: a magic word, a length and UTF-8 text.
/// It stands in for `getXmlFromBinary`, which would hand the text to the unguarded parser.
#pragma once

#include "support/xml/GuardedXml.h"

#include <algorithm>

namespace zelvo {

/// Null for anything else. The text ends at its stated length or with the data, whichever comes first.
inline std::unique_ptr<juce::XmlElement> parseXmlBlob(const void* data, int size) {
    constexpr juce::uint32 kMagicWord = 0x21324356;
    constexpr int kHeaderSize = 8;

    const auto* bytes = static_cast<const char*>(data);
    if (bytes == nullptr || size <= kHeaderSize || juce::ByteOrder::littleEndianInt(bytes) != kMagicWord)
        return nullptr;
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return nullptr;
    return parseXml(bytes + kHeaderSize, static_cast<size_t>(std::min(length, size - kHeaderSize)));
}

} // namespace zelvo
