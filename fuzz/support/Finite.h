/// Finite input must give finite output, whatever a tuning or a filter file holds.
#pragma once

#include "fuzz/support/Require.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace zelvo::fuzz {

inline void requireFinite(std::span<const float> samples) {
    require(std::all_of(samples.begin(), samples.end(), [](float sample) { return std::isfinite(sample); }),
            "finite input gives finite output");
}

} // namespace zelvo::fuzz
