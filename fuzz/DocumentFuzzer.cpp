/// A deciphered document with its assets, presets and mappings, from loading to playing.

#include "fuzz/support/Host.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    Host(Bundle::fromBytes(asText(data, size))).exercise();
    return 0;
}
