#include "config/document/EncipheredXml.h"

#include "config/document/ObfuscatorInputStream.h"
#include "support/Base64.h"
#include "tests/support/LogCapture.h"
#include "tests/support/documents/Documents.h"

#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using zelvo::test::encipher;
using zelvo::test::LogCapture;

// Matched through ElementsAre, so a failure has to log this once and nothing else beside it.
const LogCapture::Message kCannotDecipher{kLogError, "ERROR CODE: 0x01551302 - Contact Zelvo officials"};

std::unique_ptr<juce::XmlElement> read(const std::string& document) {
    // The false makes the stream borrow the string's bytes instead of copying them, so it must not
    // outlive document.
    juce::MemoryInputStream stream(document.data(), document.size(), false);
    stream.skipNextBytes(3); // the reader must rewind
    return readEncipheredXml(&stream);
}

std::string toBase64(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned>(bytes.size()));
}

TEST(EncipheredXml, ReadsTextBrokenIntoLines) {
    std::string document = encipher("<a 0='\xc3\xa5'><b/></a>");
    // Offset 10 lies inside the third group of four Base64 characters (8 to 11), so the decoder
    // has to carry a half-read group across the line break and the space.
    document.insert(10, "\r\n ");
    const auto root = read(document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("0"), juce::String::charToString(0xe5));
    EXPECT_NE(root->getChildByName("b"), nullptr);
}

TEST(EncipheredXml, DamagedCiphertextIsLogged) {
    const std::string intact = base64Decode(encipher("<a>some text</a>"));
    // Flips the lowest bit of one byte in a copy. A gzip stream ends with four CRC bytes and then
    // four length bytes, so size - 5 hits the last byte of the CRC and size - 1 the last byte of
    // the length.
    const auto flipped = [&](size_t position) {
        std::string bytes = intact;
        bytes[position] ^= 1;
        return bytes;
    };
    // The gzip header, its CRC, its length, and a stream cut short.
    for (const auto& bytes : {flipped(0), flipped(intact.size() - 5), flipped(intact.size() - 1),
                              intact.substr(0, intact.size() - 3)}) {
        const LogCapture log;
        EXPECT_EQ(read(toBase64(bytes)), nullptr);
        EXPECT_THAT(log.messages(), ElementsAre(kCannotDecipher));
    }
}

TEST(EncipheredXml, TextThatDoesNotParseIsNotLogged) {
    const LogCapture log;
    EXPECT_EQ(read(encipher("<a><b")), nullptr);
    // 30,000 elements nested without a single end tag. A parser that recurses for each level has
    // to give up with null here, not run out of stack.
    EXPECT_EQ(read(encipher(juce::String::repeatedString("<a>", 30000).toStdString())), nullptr);
    EXPECT_THAT(log.messages(), IsEmpty());
}

TEST(EncipheredXml, NoInputGivesNoDocument) {
    const LogCapture log;
    EXPECT_EQ(read(""), nullptr);
    EXPECT_EQ(readEncipheredXmlFile(juce::File("/no/such/file")), nullptr);
    EXPECT_TRUE(log.contains(kLogError, "ConfigurationManager: inputstream error"));
}

TEST(EncipheredXml, InflatingStopsAtTheLimit) {
    std::string xml = "<a/>";
    // One byte above the limit. The padding is blanks after a complete root, which XML allows, so
    // only the size can make this document fail.
    xml.resize(kMaxDocumentBytes + 1, ' ');
    const LogCapture log;
    EXPECT_EQ(read(encipher(xml)), nullptr);
    EXPECT_THAT(log.messages(), ElementsAre(kCannotDecipher));
}

// The key's DER holds a zero byte, so its length of 31 is passed explicitly: two bytes of sequence
// header and 0x1d = 29 of content. One log covers both calls; it is still empty after the first,
// so the single message at the end belongs to the second.
TEST(EncipheredXml, AKeyThatDoesNotDecodeIsLoggedAndAnInvalidOneIsNot) {
    // DER for the textbook key with p = 61 and q = 53, but with 3235 for its modulus of 3233.
    const std::string invalidKey(
        "\x30\x1d\2\1\0\2\2\x0c\xa3\2\1\x11\2\2\x01\x9d\2\1\x3d\2\1\x35\2\1\x35\2\1\x31\2\1\x26", 31);
    ASSERT_NE(read(encipher("<a/>")), nullptr); // that the built-in key has passed says nothing of another
    juce::MemoryInputStream stream("", 0, false);
    const LogCapture log;
    EXPECT_EQ(decipherDocument(stream, toBase64(invalidKey), ""), nullptr);
    EXPECT_THAT(log.messages(), IsEmpty());
    EXPECT_EQ(decipherDocument(stream, "AAAA", ""), nullptr);
    EXPECT_THAT(log.messages(), ElementsAre(kCannotDecipher));
}

/// A key pair of its own, and a document key of any length wrapped for it.
class TestKeys {
public:
    TestKeys() {
        // Large enough for the longest key wrapped here: OAEP with SHA-1 takes up to 128 - 2 * 20
        // - 2 = 86 bytes, and 33 key bytes in hex are 66.
        constexpr unsigned kModulusBits = 1024;
        privateKey_.GenerateRandomWithKeySize(random_, kModulusBits);
        std::string der;
        CryptoPP::StringSink sink(der);
        privateKey_.DEREncodePrivateKey(sink);
        keyText_ = toBase64(der);
    }

    const juce::String& keyText() const { return keyText_; }

    // Encrypts the key's hex digits, not its raw bytes; group size 0 keeps blanks out of them, so
    // 32 bytes become 64 characters.
    juce::String wrap(const juce::MemoryBlock& documentKey) {
        // The private key also holds the modulus and the public exponent, which are what
        // encryption needs.
        const CryptoPP::RSAES_OAEP_SHA_Encryptor encryptor(privateKey_);
        const std::string hex =
            juce::String::toHexString(documentKey.getData(), static_cast<int>(documentKey.getSize()), 0)
                .toStdString();
        std::string wrapped(encryptor.CiphertextLength(hex.size()), '\0');
        encryptor.Encrypt(random_, reinterpret_cast<const CryptoPP::byte*>(hex.data()), hex.size(),
                          reinterpret_cast<CryptoPP::byte*>(wrapped.data()));
        return toBase64(wrapped);
    }

private:
    CryptoPP::AutoSeededRandomPool random_;
    CryptoPP::RSA::PrivateKey privateKey_;
    juce::String keyText_;
};

TEST(EncipheredXml, TheDocumentKeyMustHaveThirtyTwoBytes) {
    TestKeys keys;
    juce::MemoryBlock documentKey(33);
    for (size_t index = 0; index < documentKey.getSize(); ++index)
        documentKey[index] = static_cast<char>(index * 7 + 1);
    // The document is enciphered with the first 32 of the 33 bytes. Wrapping all 33 must therefore
    // fail although the right key is a prefix of them, which rules out silent truncation.
    const juce::MemoryBlock usedPart(documentKey.getData(), 32);
    const std::string document = encipher("<a/>", usedPart);

    for (const size_t length : {31, 32, 33}) {
        SCOPED_TRACE(length);
        juce::MemoryInputStream stream(document.data(), document.size(), false);
        const LogCapture log;
        const auto root = decipherDocument(stream, keys.keyText(),
                                           keys.wrap(juce::MemoryBlock(documentKey.getData(), length)));
        if (length == 32) {
            ASSERT_NE(root, nullptr);
            EXPECT_TRUE(root->hasTagName("a"));
            EXPECT_THAT(log.messages(), IsEmpty());
        } else {
            EXPECT_EQ(root, nullptr);
            EXPECT_THAT(log.messages(), ElementsAre(kCannotDecipher));
        }
    }
}

TEST(ObfuscatorInputStream, TheKeyChoosesWhichOfItsBytesGoesFirst) {
    // The key is 3 modulo 8, and the stored data is zeros, so reading gives the key's bytes from the fourth.
    uint8_t block[21] = {0xff, 0xff, 1, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x03};
    juce::MemoryInputStream source(block, sizeof block, false);
    utility::obfuscator::InputStream stream(&source, false);
    // Of the 21 bytes, two lead the block, one is the version and eight are the key, which leaves
    // 10 of data.
    EXPECT_EQ(stream.getTotalLength(), 10);

    uint8_t data[12] = {};
    EXPECT_EQ(stream.read(data, sizeof data), 10);
    EXPECT_THAT(data, ElementsAre(0x33, 0x44, 0x55, 0x66, 0x77, 0x03, 0x11, 0x22, 0x33, 0x44, 0, 0));
    // Seeking has to move the place in the key too: position 6 uses key byte (6 + 3) mod 8 = 1,
    // counted from 0x03, which is 0x11.
    stream.setPosition(6);
    EXPECT_EQ(stream.readByte(), 0x11);

    // The source reads block in place, so a stream built now meets version 2.
    block[2] = 2;
    EXPECT_THROW(utility::obfuscator::InputStream(&source, false),
                 utility::obfuscator::InputStreamUndefinedVersion);
}

} // namespace
