/// The secrets that the library shares with the packing tool.
/// The build generates their definitions from the files in ZELVO_KEY_DIR; they are never committed.
#pragma once

#include <array>
#include <cstdint>

namespace zelvo {

/// An obfuscated zip archive. Entry 1 is the RSA private key, entry 2 the document key wrapped for it.
extern const std::array<uint8_t, 2190> kKeyArchive;

/// Nine ASCII characters that open the text of a document's integrity value.
extern const char* const kIntegrityTag;

} // namespace zelvo
