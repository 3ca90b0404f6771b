// The gain computer for one channel of the lookahead limiter. It takes one step a sub-block, in dB:
//
//     excess -+-> hold -> peak shapes -> adaptive release -+-> greater -> smoother -> gain ramp
//             +-> slow envelope ---------------------------+
//
// A transient shortens the shapes, quickens the release and hardly counts toward the slow envelope.
#pragma once

#include <cstdint>

struct zdsp_xdlimiter_lookahead_settings {
    float slow_release_ms = 500.0F;
    float slow_smoother_ms = 10.0F;
    float slow_breakpoint_db = 0.0F;
    float gain_smoother_ms = 0.0F;
    float release_ms = 10.0F;
    /// At least half a sub-block.
    float peak_shape_ms = 50.0F;
};

namespace zdsp::xdlimiter {

/// Keeps a peak for as long as it takes to pass the lookahead delay.
struct peak_hold {
    std::int32_t steps_left = 0;
    float level = 0.0F;

    float next(float excess);
};

/// Lets a peak fall along a bell-like curve, which bridges the gaps between a low tone's crests. A
/// renewed rise under the falling curve starts a second one, twice as long.
struct peak_shapes {
    struct shape {
        std::int32_t steps_left = 0;
        float level = 0.0F;

        float next(std::int32_t total_steps);
    };

    std::int32_t length = 1;
    shape first;
    shape second;
    float previous_held = 0.0F;

    /// Keeps each shape's progress.
    void set_length(std::int32_t new_length);
    /// A new peak shows one step later.
    float next(float held, bool allow_second);
};

/// Releases fast while its input fluctuates, and not at all while it is steady.
struct adaptive_release {
    float mean_smoothing = 0.0F;
    float variance_smoothing = 0.0F;
    /// The logarithm of what one step leaves, at a fluctuation as large as the input itself.
    float rate = 0.0F;
    float mean_square = 0.0F;
    float variance = 0.0F;
    float level = 0.0F;

    float next(float input);
};

/// Follows the sustained part of the excess.
struct slow_envelope {
    float breakpoint = 0.0F;
    float smoothing = 0.0F;
    float release = 0.0F;
    float smoothed = 0.0F;
    float level = 0.0F;

    float next(float excess);
};

} // namespace zdsp::xdlimiter

class zdsp_xdlimiter_lookahead_channel {
public:
    /// Clears the envelopes; the gain ramps on from where it is.
    void prepare(const zdsp_xdlimiter_lookahead_settings& settings, float rate, std::int32_t sub_block);
    void reset();
    void set_threshold(float threshold_db) { threshold_db_ = threshold_db; }
    /// Writes a linear gain for each sample. Those after the last whole sub-block keep its gain.
    void process(const float* detector, float* gains, std::int32_t count, float transient);

private:
    void adapt_to(float transient, float steadiness);
    float next_reduction_db(float excess, float steadiness);

    std::int32_t sub_block_ = 1;
    float threshold_db_ = 0.0F;
    std::int32_t longest_shape_ = 0;
    std::int32_t shortest_shape_ = 0;
    float steady_release_rate_ = 0.0F;
    float gain_smoothing_ = 0.0F;

    zdsp::xdlimiter::peak_hold hold_;
    zdsp::xdlimiter::peak_shapes shapes_;
    zdsp::xdlimiter::adaptive_release release_;
    zdsp::xdlimiter::slow_envelope slow_;
    float previous_transient_ = 0.0F;
    float reduction_db_ = 0.0F;
    float gain_ = 1.0F;
};
