/// A filter-bank file: read, written back and played.

#include "dsp/filterbank/FilterBankFile.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "support/xml/GuardedXml.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FilterBankFile file;
    if (readFilterBankFile(file, zelvo::parseXml(data, size).get(), false) != kFilterBankOk) {
        require(file.channels.empty(), "a refused file leaves no channels");
        return 0;
    }
    FilterBankFile copy;
    require(readFilterBankFile(copy, writeFilterBankFile(file).get(), false) == kFilterBankOk,
            "a written file can be read");
    playFilterFile("Filterbank", asText(data, size));
    return 0;
}
