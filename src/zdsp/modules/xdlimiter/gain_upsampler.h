/// Carries the low band's gain over to the high band: doubles its rate, and smooths it so that the high
/// band follows the level without being modulated by the bass. Its state outlives a reset.
#pragma once

#include "zdsp/core/time_constants.h"
#include "zdsp/modules/xdlimiter/common.h"

namespace zdsp::xdlimiter {

class gain_upsampler {
public:
    void prepare(std::int32_t full_rate) {
        smoothing_ = smoothing_coefficient(k_smoothing_ms, static_cast<float>(full_rate));
    }

    /// Writes two gains for each of the `count` that it reads.
    void process(const float* low_rate_gains, float* gains, int count) {
        const float smoothing = smoothing_;
        float previous = previous_;
        float smoothed = smoothed_;
        for (int i = 0; i < count; ++i) {
            const float gain = low_rate_gains[i];
            gains[2 * i] = smoothed += smoothing * ((previous + gain) * 0.5f - smoothed);
            gains[2 * i + 1] = smoothed += smoothing * (gain - smoothed);
            previous = gain;
        }
        previous_ = previous;
        smoothed_ = smoothed;
    }

private:
    static constexpr float k_smoothing_ms = 20.0f;

    float smoothing_ = 0.0f;
    float previous_ = 0.0f;
    float smoothed_ = 1.0f;
};

} // namespace zdsp::xdlimiter
