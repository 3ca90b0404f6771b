#include "framework/assets/AssetArchive.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace zelvo {
namespace {

constexpr int kCompressionLevel = 9;

[[noreturn]] void failToReadEntry() {
    throw std::runtime_error("Failed to read entry in a asset");
}

/// The byte count before the ".", read as juce::MemoryBlock reads it: leading blanks, a sign, then digits
/// up to the first other character, no digits counting as 0. Nothing for a negative count or one beyond int.
std::optional<int> declaredByteCount(std::string_view count) {
    count.remove_prefix(std::min(count.size(), count.find_first_not_of(" \t\n\v\f\r")));
    const bool negative = count.starts_with('-');
    if (negative || count.starts_with('+'))
        count.remove_prefix(1);
    unsigned magnitude = 0;
    const auto parsed = std::from_chars(count.data(), count.data() + count.size(), magnitude);
    if (parsed.ec == std::errc::invalid_argument)
        return 0;
    if (parsed.ec != std::errc() || magnitude > static_cast<unsigned>(std::numeric_limits<int>::max()) ||
        (negative && magnitude > 0))
        return std::nullopt;
    return static_cast<int>(magnitude);
}

/// How far from its end juce::ZipFile looks for an archive's end record, which it does not look beyond.
constexpr size_t kEndRecordSearchBytes = size_t{1} << 20;
constexpr size_t kEndRecordSize = 22;

/// The bytes as juce::MemoryBlock decodes them: bytes beyond what the digits supply are zeros. Nothing for a
/// byte count that is no size, or for one that reaches so far past the digits that juce::ZipFile would see
/// only zeros where it seeks an archive's end: those bytes are no archive, and are not made.
std::optional<juce::MemoryBlock> decodeText(const juce::String& text) {
    const std::string_view chars = text.toRawUTF8();
    const size_t dot = chars.find('.');
    if (dot == std::string_view::npos)
        throw std::runtime_error("BASE64 decoding failed");
    const std::optional<int> numBytes = declaredByteCount(chars.substr(0, dot));
    if (!numBytes)
        return std::nullopt;
    const auto digits = chars.substr(dot + 1);
    const auto numDigits = static_cast<size_t>(
        std::count_if(digits.begin(), digits.end(), [](char digit) { return digit >= '+' && digit <= 'z'; }));
    const size_t suppliedBytes = numDigits * 6 / 8;
    if (static_cast<size_t>(*numBytes) > suppliedBytes + kEndRecordSearchBytes + kEndRecordSize)
        return std::nullopt;
    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding(text);
    return bytes;
}

/// The number of entries that the archive's end record announces, sought where juce::ZipFile seeks it.
/// juce::ZipFile cannot tell an empty archive from bytes that are none, and stops without a word where a
/// directory is cut short.
std::optional<int> announcedNumEntries(const juce::MemoryBlock& archive) {
    constexpr std::string_view kEndRecordSignature = "PK\x05\x06";
    constexpr size_t kNumEntriesOffset = 10;

    const std::string_view bytes(archive.begin(), archive.getSize());
    if (bytes.size() < kEndRecordSize)
        return std::nullopt;
    const size_t lowest = bytes.size() - std::min(bytes.size(), kEndRecordSearchBytes + kEndRecordSize);
    const size_t record = bytes.rfind(kEndRecordSignature, bytes.size() - kEndRecordSize);
    if (record == std::string_view::npos || record < lowest)
        return std::nullopt;
    return juce::ByteOrder::littleEndianShort(&bytes[record + kNumEntriesOffset]);
}

/// Grows with what really inflates, never with what the entry declares.
juce::MemoryBlock inflateEntry(juce::ZipFile& zip, int index, size_t maxBytes) {
    const juce::int64 declaredSize = zip.getEntry(index)->uncompressedSize;
    const std::unique_ptr<juce::InputStream> stream(zip.createStreamForEntry(index));
    if (!stream || declaredSize > static_cast<juce::int64>(maxBytes))
        failToReadEntry();

    juce::MemoryOutputStream content;
    std::array<char, 8192> chunk;
    while (content.getPosition() <= declaredSize) {
        const int numRead = stream->read(chunk.data(), static_cast<int>(chunk.size()));
        if (numRead <= 0)
            break;
        content.write(chunk.data(), static_cast<size_t>(numRead));
    }
    if (content.getPosition() != declaredSize)
        failToReadEntry();
    return content.getMemoryBlock();
}

} // namespace

std::optional<AssetItems> decodeAssetArchive(const juce::String& text) {
    const std::optional<juce::MemoryBlock> decoded = decodeText(text);
    if (!decoded)
        return std::nullopt;
    const juce::MemoryBlock& archive = *decoded;
    if (archive.isEmpty())
        return AssetItems();

    juce::MemoryInputStream stream(archive, false);
    juce::ZipFile zip(stream);
    const std::optional<int> numEntries = announcedNumEntries(archive);
    if (!numEntries && zip.getNumEntries() == 0)
        return std::nullopt;
    if (numEntries != zip.getNumEntries())
        failToReadEntry();

    AssetItems items;
    size_t bytesLeft = kMaxAssetBytes;
    for (int index = 0; index < zip.getNumEntries(); ++index) {
        juce::MemoryBlock content = inflateEntry(zip, index, bytesLeft);
        bytesLeft -= content.getSize();
        items[zip.getEntry(index)->filename] = std::move(content);
    }
    return items;
}

juce::String encodeAssetArchive(const AssetItems& items) {
    juce::ZipFile::Builder builder;
    for (const auto& [name, content] : items)
        builder.addEntry(new juce::MemoryInputStream(content, false), kCompressionLevel, name, juce::Time(0));

    juce::MemoryOutputStream archive;
    if (!builder.writeToStream(archive, nullptr))
        throw std::runtime_error("failed to compress data");
    return archive.getMemoryBlock().toBase64Encoding();
}

} // namespace zelvo
