/// The pieces that the side chains of the lookahead limiters are made of. Each takes one step a call, on
/// the audio thread; a level is in dB over the threshold, so never negative.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zdsp {

/// Keeps a peak for as long as it takes to pass the lookahead delay.
struct peak_hold {
    static constexpr std::int32_t k_steps = 3;

    float level_db = 0;
    std::int32_t steps_left = 0;

    float next(float input_db) {
        if (steps_left > 0)
            --steps_left;
        else
            level_db = 0.0f;
        if (level_db <= input_db)
            *this = {input_db, k_steps};
        return level_db;
    }
};

/// Lets a level go along an S-shaped curve over its last `length` steps, which bridges the gaps between
/// a low tone's crests.
struct shaped_hold {
    float level_db = 0;
    std::int32_t steps_left = 0;

    float next(std::int32_t length) {
        steps_left = std::max(steps_left - 1, 0);
        if (steps_left >= length)
            return level_db;
        const float elapsed = 1.0f - static_cast<float>(steps_left) / static_cast<float>(length);
        const float parabola = 1.0f - elapsed * elapsed;
        return level_db * (parabola * parabola);
    }
};

/// How much a level moves about its own RMS value, relative to that value.
struct fluctuation_meter {
    /// The times that the two smoothing coefficients are made from.
    static constexpr float k_power_ms = 200.0f;
    static constexpr float k_deviation_ms = 20.0f;

    float power = 0;
    float deviation = 0;

    float next(float level_db, float power_smoothing, float deviation_smoothing) {
        power += power_smoothing * (level_db * level_db + 1e-8f - power);
        const float distance = std::sqrt(std::max(power, 0.0f)) - level_db;
        deviation += deviation_smoothing * (distance * distance - deviation);
        return std::sqrt(std::max((deviation + 1e-9f) / (power + 1e-9f), 0.0f));
    }
};

/// Follows a rise at once and a fall through a one-pole smoother.
struct release_envelope {
    float level_db = 0;

    float next(float input_db, float release) {
        level_db = std::max(level_db + release * (input_db - level_db), input_db);
        return level_db;
    }
};

/// Follows the sustained part of a level: as much of its smoothed value as lies above a breakpoint.
struct slow_envelope {
    struct tuning {
        float breakpoint_db = 0;
        float smoothing = 0;
        float release = 0;
    };

    float smoothed_db = 0;
    release_envelope sustained;

    float next(float input_db, const tuning& with) {
        smoothed_db += with.smoothing * (input_db - smoothed_db);
        return sustained.next(std::max(smoothed_db - with.breakpoint_db, 0.0f), with.release);
    }
};

} // namespace zdsp
