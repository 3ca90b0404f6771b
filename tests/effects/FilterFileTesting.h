/// Small pieces for writing filter files in tests.
#pragma once

#include "dsp/taps/TapCoding.h"
#include "tests/support/Signals.h"

#include <string>

namespace zelvo::test {

// Begins with a space, so that results can be joined without a separator.
inline std::string attribute(const char* name, size_t value) {
    return std::string(" ") + name + "='" + std::to_string(value) + "'";
}

// `attributes` is pasted in as it stands and must bring its own leading space.
inline std::string firElement(const Signal& taps, const std::string& attributes = {}) {
    return "<FIR isBinaryData='1'" + attribute("NbrOfTaps", taps.size()) + attributes + ">" +
           tapsToBase64(taps).toStdString() + "</FIR>";
}

} // namespace zelvo::test
