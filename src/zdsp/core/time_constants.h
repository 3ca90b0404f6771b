/// Times in milliseconds as smoother coefficients and step counts. A `rate` is in steps a second, which
/// need not be the sample rate. For prepare and parameter changes rather than for every sample.
#pragma once

#include "zdsp/core/truncate.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zdsp {

/// The logarithm of what a one-pole smoother keeps of its state in one step. Finite for a time of 0.
inline float decay_exponent(float time_ms, float rate) {
    return -1000.0f / (std::numeric_limits<float>::epsilon() + std::fmax(time_ms, 0.0f) * rate);
}

/// The share of the remaining distance that a one-pole smoother covers in one step; 1 for a time of 0.
inline float smoothing_coefficient(float time_ms, float rate) {
    return 1.0f - std::exp(decay_exponent(time_ms, rate));
}

/// Rounded to the nearest step.
inline std::int32_t whole_steps(float time_ms, float rate) {
    return truncate_to<std::int32_t>(time_ms * rate / 1000.0f + 0.5f);
}

} // namespace zdsp
