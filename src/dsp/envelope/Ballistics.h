/// The small pieces that level followers are made of. Times are in milliseconds; a rate is that of the
/// follower's own ticks, which need not be the sample rate.
#pragma once

#include <cmath>

namespace zelvo {

/// The share of the remaining distance that a one-pole smoother covers each tick; 1 for a time of 0.
inline float onePoleCoefficient(float timeMs, float rate) {
    return timeMs > 0.0f ? static_cast<float>(-std::expm1(-1000.0 / (double{rate} * timeMs))) : 1.0f;
}

/// Rounded to the nearest tick.
inline int ticksIn(float timeMs, float rate) {
    return static_cast<int>(std::lround(rate * timeMs / 1000.0f));
}

/// Follows rises at once, and lets go of a peak only after `length` ticks below it.
struct PeakHold {
    int length = 0;
    int ticksLeft = 0;
    float held = 0.0f;

    void clear() {
        ticksLeft = 0;
        held = 0.0f;
    }

    float next(float value) {
        if (value >= held) {
            held = value;
            ticksLeft = length;
        } else if (ticksLeft <= 1) {
            held = value;
            ticksLeft = 0;
        } else {
            --ticksLeft;
        }
        return held;
    }
};

} // namespace zelvo
