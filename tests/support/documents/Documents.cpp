/*
 * Builds configuration documents in memory. A map of files becomes an Assets element,
 * configurations get a root with a validation hash, and the finished text is compressed, encrypted
 * and encoded as Base64. Keys are read from files under ZELVO_KEY_DIR on each call that needs
 * them. Stamping comes before enciphering, because the hash travels inside the encrypted text.
 */
#include "tests/support/documents/Documents.h"

#include "framework/assets/AssetArchive.h"
#include "support/Base64.h"
#include "tests/support/TempDir.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <juce_cryptography/juce_cryptography.h>

#include <filesystem>

namespace zelvo::test {
namespace {

std::string readKeyLine(const std::string& name) {
    const std::string text = readFile(ZELVO_KEY_DIR "/" + name);
    // Without a line break the search gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

juce::MemoryBlock gzip(std::string_view text) {
    constexpr int kFastest = 1;
    juce::MemoryOutputStream compressed;
    {
        // The inner scope ends the stream's life before the buffer is read: its destructor writes
        // the last compressed bytes.
        juce::GZIPCompressorOutputStream stream(compressed, kFastest,
                                                juce::GZIPCompressorOutputStream::windowBitsGZIP);
        stream.write(text.data(), text.size());
    }
    return compressed.getMemoryBlock();
}

} // namespace

AssetFiles readAssetFolder(const std::string& path) {
    AssetFiles files;
    if (std::filesystem::is_directory(path))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file())
                files[entry.path().lexically_relative(path)] = readFile(entry.path());
    return files;
}

std::string assetsXml(const AssetFiles& files) {
    AssetItems items;
    for (const auto& [name, content] : files)
        items.emplace(name, juce::MemoryBlock(content.data(), content.size()));
    return "<Assets>" + encodeAssetArchive(items).toStdString() + "</Assets>";
}

std::string stampDocument(std::string_view configurationsXml) {
    const std::string checksum = "1234";
    const std::string exportTime = "today";
    // The hash covers the tag, the checksum and the time joined without separators, so the tag is
    // followed by "1234today". The configurations do not enter it.
    const std::string hashed = readKeyLine("integrity-tag.txt") + checksum + exportTime;
    const std::string hash = juce::MD5(hashed.data(), hashed.size()).toHexString().toStdString();
    return "<Zelvo documentTitle='Test' checksum='" + checksum + "' exportTime='" + exportTime +
           "' validationHash='" + hash + "'><ExportVersion major='3' minor='0' patch='9'/>" +
           std::string(configurationsXml) + "</Zelvo>";
}

std::string encipher(std::string_view xml) {
    juce::MemoryBlock documentKey;
    documentKey.loadFromHexString(juce::String(readKeyLine("document-key.hex")));
    return encipher(xml, documentKey);
}

std::string encipher(std::string_view xml, const juce::MemoryBlock& documentKey) {
    constexpr size_t kAesKeyBytes = 16;
    const auto* key = static_cast<const uint8_t*>(documentKey.getData());
    CryptoPP::OFB_Mode<CryptoPP::AES>::Encryption cipher(key, kAesKeyBytes, key + kAesKeyBytes);

    const juce::MemoryBlock plain = gzip(xml);
    // OFB works as a stream cipher, so the result is exactly as long as the compressed input,
    // without padding.
    std::vector<uint8_t> enciphered(plain.getSize());
    cipher.ProcessData(enciphered.data(), static_cast<const uint8_t*>(plain.getData()), plain.getSize());
    return base64Encode(enciphered.data(), static_cast<unsigned>(enciphered.size()));
}

} // namespace zelvo::test
