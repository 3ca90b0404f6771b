/// The bits of Markdown that the manual's tables share.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace zelvo::docs {

/// What tells like names apart: "band2", "filter:2".
inline constexpr const char* kNumbering = "0123456789:";

inline juce::String code(const juce::String& text) {
    return "`" + text + "`";
}

/// Of more than two, only the first and the last.
inline juce::String listNames(const juce::StringArray& names) {
    if (names.size() == 1)
        return code(names[0]);
    return code(names[0]) + (names.size() == 2 ? ", " : " ... ") + code(names[names.size() - 1]);
}

/// Five digits, so that the last bits of a float do not differ between machines.
inline juce::String number(double value) {
    return juce::String::formatted(std::abs(value) < 1e5 ? "%.5g" : "%.0f", value + 0.0);
}

inline juce::String tableRow(const juce::StringArray& cells) {
    return "| " + cells.joinIntoString(" | ") + " |\n";
}

inline juce::String tableHead(const juce::StringArray& titles) {
    return tableRow(titles) + juce::String::repeatedString("|---", titles.size()) + "|\n";
}

} // namespace zelvo::docs
