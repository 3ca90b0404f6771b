/*
 * Checks encoding and decoding against known pairs, then where decoding stops on malformed text.
 */
#include "support/Base64.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(Base64, MatchesTheVectorsOfRfc4648) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\x14\xfb\x9c\x03\xd9\x7e", "FPucA9l+"},
        {std::string("\xff\xff\0", 3), "//8A"},
    };
    for (const auto& [bytes, text] : vectors) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        // Each pair is tested both ways, and the length is passed along because the data may hold
        // zero bytes.
        EXPECT_EQ(base64Encode(data, static_cast<unsigned>(bytes.size())), text);
        EXPECT_EQ(base64Decode(text), bytes);
    }
}

TEST(Base64, DecodingEndsAtTheFirstCharacterOutsideTheAlphabet) {
    EXPECT_EQ(base64Decode("Zm9v\nYmFy"), "foo");
    EXPECT_EQ(base64Decode("Zm9v\xc3\xa5YmFy"), "foo");
    EXPECT_EQ(base64Decode("=Zm9v"), "");
    // The last character carries only 6 bits, too few for a byte, and is dropped; two carry 12 and
    // give one.
    EXPECT_EQ(base64Decode("Zm9vY"), "foo");
    EXPECT_EQ(base64Decode("Zm9vYg"), "foob");
}

} // namespace
