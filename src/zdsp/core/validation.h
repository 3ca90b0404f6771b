/// Checks on decoded states, for the modules that refuse a value rather than let it poison their filters.
#pragma once

#include "zdsp/core/biquad_design.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zdsp {

inline bool all_finite(std::initializer_list<float> values) {
    return std::ranges::all_of(values, [](float value) { return std::isfinite(value); });
}

/// The order of a disabled filter does not matter.
inline bool is_valid_filter(const zdsp_iir_filter_parameters& filter) {
    return all_finite({filter.fchz, filter.gaindb, filter.q}) &&
           (!filter.enabled || (filter.order >= 0 && filter.order <= k_max_filter_order));
}

} // namespace zdsp
