/*
 * Turns a fuzzer's input into enciphered text: XML is gzipped, enciphered with AES in OFB mode and
 * written as Base64. An input that is a gzip stream already joins at the cipher, and one of
 * neither kind passes through as it is. The key is read from the build's key directory at its
 * first use and then kept.
 */
#include "fuzz/support/Container.h"

#include "fuzz/support/Require.h"
#include "support/Base64.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <juce_core/juce_core.h>

#include <fstream>

namespace zelvo::fuzz {
namespace {

constexpr size_t kAesKeyBytes = 16;
constexpr char kGzipMagic = '\x1f';

/// The AES key, then the initialisation vector.
const juce::MemoryBlock& documentKey() {
    static const juce::MemoryBlock key = [] {
        std::ifstream file(ZELVO_KEY_DIR "/document-key.hex");
        std::string hex;
        std::getline(file, hex);
        juce::MemoryBlock read;
        read.loadFromHexString(juce::String(hex));
        // A file that cannot be read leaves the line empty, and so the block, which fails here: 32
        // bytes are wanted, 16 of key and 16 of vector.
        require(read.getSize() == kAesKeyBytes + CryptoPP::AES::BLOCKSIZE,
                "the build's document key is there");
        return read;
    }();
    return key;
}

} // namespace

std::string gzip(std::string_view bytes) {
    constexpr int kFastest = 1;
    juce::MemoryOutputStream compressed;
    {
        // Destroying the stream writes the end of the gzip data, so this scope must close before
        // the buffer is read.
        juce::GZIPCompressorOutputStream stream(compressed, kFastest,
                                                juce::GZIPCompressorOutputStream::windowBitsGZIP);
        stream.write(bytes.data(), bytes.size());
    }
    return {static_cast<const char*>(compressed.getData()), compressed.getDataSize()};
}

std::string encipher(std::string_view gzipped) {
    const auto* key = static_cast<const std::uint8_t*>(documentKey().getData());
    // OFB needs no padding, so the ciphertext is as long as its input. Each call starts a new
    // cipher at the same vector, which makes equal input give equal text.
    CryptoPP::OFB_Mode<CryptoPP::AES>::Encryption cipher(key, kAesKeyBytes, key + kAesKeyBytes);
    std::vector<std::uint8_t> enciphered(gzipped.size());
    cipher.ProcessData(enciphered.data(), reinterpret_cast<const std::uint8_t*>(gzipped.data()),
                       gzipped.size());
    return base64Encode(enciphered.data(), static_cast<unsigned>(enciphered.size()));
}

std::string containerOf(std::string_view input) {
    if (input.starts_with('<'))
        return encipher(gzip(input));
    if (input.starts_with(kGzipMagic))
        return encipher(input);
    return std::string(input);
}

} // namespace zelvo::fuzz
