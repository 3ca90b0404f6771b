/// A filter-bank file: read, written back and played. The file is the head of a bundle whose items may name
/// the example and the stream (Host.h).

#include "dsp/filterbank/FilterBankFile.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    FilterBankFile file;
    if (readFilterBankFile(file, zelvo::parseXml(input.head.data(), input.head.size()).get(), false) !=
        kFilterBankOk) {
        require(file.channels.empty(), "a refused file leaves no channels");
        return 0;
    }
    FilterBankFile copy;
    require(readFilterBankFile(copy, writeFilterBankFile(file).get(), false) == kFilterBankOk,
            "a written file can be read");
    playFilterFile("Filterbank", input);
    return 0;
}
