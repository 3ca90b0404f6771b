/// Base64 of RFC 4648 (standard alphabet, "=" padding) on standard strings.
/// Not to be confused with the text form of juce::MemoryBlock, which has another alphabet and bit order.
#pragma once

#include <string>
#include <string_view>

/// The padded text, on one line.
std::string base64Encode(const unsigned char* data, unsigned int length);

/// The bytes up to the first character outside the alphabet: padding, a blank or a line break ends the text.
std::string base64Decode(std::string_view text);
