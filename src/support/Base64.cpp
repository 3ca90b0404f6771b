/*
 * Converts between bytes and Base64 text through a small bit buffer: input is shifted in at the
 * bottom, and output is taken from the top of the numBits bits still waiting. Older bits above
 * those are left to fall off the unsigned word. The decoder's table is derived from the encoder's
 * alphabet at compile time, so the two cannot disagree.
 */
#include "support/Base64.h"

#include <array>
#include <cstdint>
#include <span>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kBitsPerDigit = 6;
constexpr int kBitsPerByte = 8;
constexpr uint32_t kDigitMask = 63;
constexpr uint8_t kNotADigit = 255;

constexpr auto kDigitValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kNotADigit);
    // The casts to unsigned char keep the index within 0 to 255 where char is signed.
    for (size_t value = 0; value < kAlphabet.size(); ++value)
        values[static_cast<unsigned char>(kAlphabet[value])] = static_cast<uint8_t>(value);
    return values;
}();

} // namespace

std::string base64Encode(const unsigned char* data, unsigned int length) {
    std::string text;
    // Four characters for every three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((size_t{length} + 2) / 3 * 4);
    uint32_t bits = 0;
    int numBits = 0;
    for (const unsigned char byte : std::span(data, length)) {
        bits = bits << kBitsPerByte | byte;
        numBits += kBitsPerByte;
        while (numBits >= kBitsPerDigit) {
            numBits -= kBitsPerDigit;
            text += kAlphabet[bits >> numBits & kDigitMask];
        }
    }
    // Left-over bits are filled up with zeros on the right. The single byte 77 gives 77 >> 2 = 19,
    // "T", then its last two bits as 16, "Q", and with padding "TQ==".
    if (numBits > 0)
        text += kAlphabet[bits << (kBitsPerDigit - numBits) & kDigitMask];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

std::string base64Decode(std::string_view text) {
    std::string bytes;
    // Up to three digits beyond the last whole four can add two more bytes.
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int numBits = 0;
    for (const char character : text) {
        const uint8_t value = kDigitValues[static_cast<unsigned char>(character)];
        if (value == kNotADigit)
            break;
        bits = bits << kBitsPerDigit | value;
        numBits += kBitsPerDigit;
        if (numBits >= kBitsPerByte) {
            numBits -= kBitsPerByte;
            // The cast keeps the low eight bits. Bits that never fill a byte are dropped at the
            // end.
            bytes += static_cast<char>(bits >> numBits);
        }
    }
    return bytes;
}
