/// The one reading of a decimal integer in text from outside: attributes, lists, filter files and states.
/// It reads as the C library's `strtol` does where `long` is as wide as `int`, so that a tuning reads alike
/// on every architecture and a count beyond `int` is never wrapped round to a small one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace zelvo {

/// Leading blanks, an optional sign, then decimal digits up to the first other character; no digits give 0
/// ("1e9" is 1, "two" and "0x10" are 0). A value beyond `int` gives the nearest `int`.
constexpr int leadingInt(std::string_view text) {
    constexpr std::int64_t kMostMagnitude = std::int64_t{std::numeric_limits<int>::max()} + 1;

    size_t at = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        magnitude = std::min(magnitude * 10 + (text[at] - '0'), kMostMagnitude);
    return static_cast<int>(std::clamp<std::int64_t>(
        negative ? -magnitude : magnitude, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace zelvo
