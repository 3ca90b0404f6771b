#include "config/document/EncipheredXml.h"

#include "config/document/KeyMaterial.h"
#include "config/document/ObfuscatorInputStream.h"
#include "support/Log.h"
#include "support/RegularFile.h"
#include "support/xml/GuardedXml.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/hex.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace {

constexpr int kPrivateKeyEntry = 1;
constexpr int kWrappedKeyEntry = 2;
constexpr unsigned kSeedBytes = 32;
constexpr unsigned kThoroughValidation = 3;
constexpr size_t kAesKeyBytes = 16;
constexpr size_t kDocumentKeyBytes = kAesKeyBytes + CryptoPP::AES::BLOCKSIZE;

/// Collects inflated text, and gives up on a document that would fill the host's memory.
class BoundedSink final : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    explicit BoundedSink(std::string& text) : text_(text) {}

    size_t Put2(const CryptoPP::byte* bytes, size_t length, int, bool) override {
        if (length > kMaxDocumentBytes - text_.size())
            throw std::length_error("document too large");
        text_.append(reinterpret_cast<const char*>(bytes), length);
        return 0;
    }

private:
    std::string& text_;
};

/// Crypto++ would keep the padding method in a singleton that it never frees: a leak at every unload.
class KeyDecryptor final : public CryptoPP::RSAES_OAEP_SHA_Decryptor {
public:
    explicit KeyDecryptor(const CryptoPP::RSA::PrivateKey& key) : CryptoPP::RSAES_OAEP_SHA_Decryptor(key) {}

private:
    const MessageEncodingInterface& GetMessageEncodingInterface() const override { return padding_; }

    CryptoPP::OAEP<CryptoPP::SHA1> padding_;
};

/// Decodes Base64 text into a chain of filters, which it takes over.
void pumpBase64(const juce::String& text, CryptoPP::BufferedTransformation* filters) {
    const CryptoPP::StringSource source(text.toRawUTF8(), true, new CryptoPP::Base64Decoder(filters));
}

CryptoPP::RSA::PrivateKey decodePrivateKey(const juce::String& keyText) {
    CryptoPP::ByteQueue der;
    pumpBase64(keyText, new CryptoPP::Redirector(der));
    CryptoPP::RSA::PrivateKey key;
    key.BERDecodePrivateKey(der, false, static_cast<size_t>(der.MaxRetrievable()));
    return key;
}

/// The AES key, then the initialisation vector.
CryptoPP::SecByteBlock unwrapDocumentKey(const juce::String& wrappedKeyText,
                                         const CryptoPP::RSA::PrivateKey& privateKey,
                                         CryptoPP::RandomNumberGenerator& random) {
    const KeyDecryptor decryptor(privateKey);
    // A queue rather than a sink of the key's size, which would cut a longer key short without a word.
    CryptoPP::ByteQueue decoded;
    pumpBase64(wrappedKeyText,
               new CryptoPP::PK_DecryptorFilter(random, decryptor,
                                                new CryptoPP::HexDecoder(new CryptoPP::Redirector(decoded))));
    if (decoded.MaxRetrievable() != kDocumentKeyBytes)
        throw std::length_error("document key of the wrong length");
    CryptoPP::SecByteBlock key(kDocumentKeyBytes);
    decoded.Get(key, key.size());
    return key;
}

std::string decipherText(const juce::String& cipherText, const CryptoPP::SecByteBlock& documentKey) {
    CryptoPP::OFB_Mode<CryptoPP::AES>::Decryption cipher(documentKey.data(), kAesKeyBytes,
                                                         documentKey.data() + kAesKeyBytes);
    std::string text;
    pumpBase64(cipherText,
               new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::Gunzip(new BoundedSink(text))));
    return text;
}

/// Validating the key takes over ten times as long as using it, so `keyIsValid` remembers that it has passed.
std::unique_ptr<juce::XmlElement> decipher(juce::InputStream& stream, const juce::String& keyText,
                                           const juce::String& wrappedKeyText,
                                           std::atomic<bool>& keyIsValid) {
    std::string text;
    try {
        CryptoPP::AutoSeededRandomPool random(false, kSeedBytes);
        const auto privateKey = decodePrivateKey(keyText);
        if (!keyIsValid && !privateKey.Validate(random, kThoroughValidation))
            return nullptr;
        keyIsValid = true;
        const auto documentKey = unwrapDocumentKey(wrappedKeyText, privateKey, random);
        text = decipherText(stream.readEntireStreamAsString(), documentKey);
    } catch (const std::exception&) {
        logMessage(kLogError, "ERROR CODE: 0x01551302 - Contact Zelvo officials");
        return nullptr;
    }
    return zelvo::parseXml(text.data(), text.size());
}

juce::String withoutArmour(juce::InputStream& pem) {
    juce::String text;
    for (const auto& line : juce::StringArray::fromLines(pem.readEntireStreamAsString()))
        if (!line.contains("----"))
            text += line;
    return text;
}

} // namespace

std::unique_ptr<juce::XmlElement> readEncipheredXml(juce::InputStream* stream) {
    if (stream == nullptr) {
        logMessage(kLogError, "ConfigurationManager: inputstream error");
        return nullptr;
    }
    stream->setPosition(0);

    juce::MemoryInputStream stored(zelvo::kKeyArchive.data(), zelvo::kKeyArchive.size(), false);
    utility::obfuscator::InputStream revealed(&stored, false);
    juce::ZipFile archive(revealed);
    const std::unique_ptr<juce::InputStream> privateKey(archive.createStreamForEntry(kPrivateKeyEntry));
    const std::unique_ptr<juce::InputStream> wrappedKey(archive.createStreamForEntry(kWrappedKeyEntry));
    if (!privateKey || !wrappedKey)
        return nullptr;

    static std::atomic<bool> builtInKeyIsValid = false;
    return decipher(*stream, withoutArmour(*privateKey), wrappedKey->readEntireStreamAsString(),
                    builtInKeyIsValid);
}

std::unique_ptr<juce::XmlElement> readEncipheredXmlFile(const juce::File& file) {
    const auto content = zelvo::readRegularFile(file.getFullPathName().toStdString());
    if (!content)
        return readEncipheredXml(nullptr);
    juce::MemoryInputStream stream(content->data(), content->size(), false);
    return readEncipheredXml(&stream);
}

std::unique_ptr<juce::XmlElement> decipherDocument(juce::InputStream& stream, const juce::String& keyText,
                                                   const juce::String& wrappedKeyText) {
    std::atomic<bool> keyIsValid = false;
    return decipher(stream, keyText, wrappedKeyText, keyIsValid);
}
