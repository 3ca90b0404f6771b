/// Float to integer for values that come from outside, where a plain cast could be undefined.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace zdsp {

/// Rounds toward zero and saturates; NaN gives 0.
template <std::integral Integer>
Integer truncate_to(float value) {
    using limits = std::numeric_limits<Integer>;
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(limits::min()))
        return limits::min();
    if (value >= static_cast<float>(limits::max()))
        return limits::max();
    return static_cast<Integer>(value);
}

} // namespace zdsp
