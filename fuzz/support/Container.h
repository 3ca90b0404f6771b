/// Configuration files, external configurations and custom filters as the packing tool makes them, with the
/// keys of this build, so that mutations of what is inside reach past the cipher.
#pragma once

#include <string>
#include <string_view>

namespace zelvo::fuzz {

/// The gzip stream of the bytes.
std::string gzip(std::string_view bytes);

/// The Base64 text of the AES-128-OFB ciphertext of the bytes, which are a gzip stream when all is well.
std::string encipher(std::string_view gzipped);

/// What a fuzzer's input stands for. One that begins with "<" is the XML text and one that begins with
/// the first byte of the gzip magic its gzip stream: both are enciphered here. Any other input is the
/// enciphered form itself, for mutations of the Base64 text.
std::string containerOf(std::string_view input);

} // namespace zelvo::fuzz
