/// The gain computer for one channel of the lookahead limiter. It takes one step a sub-block, in dB:
///
///     excess -+-> hold -> peak shapes -> adaptive release -+-> greater -> smoother -> gain ramp
///             +-> slow envelope ---------------------------+
///
/// A transient shortens the shapes, quickens the release and hardly counts toward the slow envelope.
#pragma once

#include "zdsp/core/limiter_envelopes.h"

#include <cstdint>

struct zdsp_xdlimiter_lookahead_settings {
    float slow_release_ms = 500.0f;
    float slow_smoother_ms = 10.0f;
    float slow_breakpoint_db = 0.0f;
    float gain_smoother_ms = 0.0f;
    float release_ms = 10.0f;
    /// At least half a sub-block.
    float peak_shape_ms = 50.0f;
};

namespace zdsp::xdlimiter {

/// A shaped hold, and a second one, twice as long, that a renewed rise under the falling first starts.
struct peak_shapes {
    std::int32_t length = 1;
    shaped_hold first;
    shaped_hold second;
    float previous_held = 0.0f;

    /// Keeps each shape's progress.
    void set_length(std::int32_t new_length);
    /// A new peak shows one step later.
    float next(float held, bool allow_second);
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
    void clear_envelopes();
    void adapt_to(float transient, float steadiness);
    float next_reduction_db(float excess, float steadiness);

    std::int32_t sub_block_ = 1;
    float threshold_db_ = 0.0f;
    std::int32_t longest_shape_ = 0;
    std::int32_t shortest_shape_ = 0;
    /// The logarithm of what one step of the release leaves, at a fluctuation as large as the level itself.
    float release_rate_ = 0.0f;
    float steady_release_rate_ = 0.0f;
    float power_smoothing_ = 0.0f;
    float deviation_smoothing_ = 0.0f;
    zdsp::slow_envelope::tuning slow_tuning_;
    float gain_smoothing_ = 0.0f;

    zdsp::peak_hold hold_;
    zdsp::xdlimiter::peak_shapes shapes_;
    zdsp::fluctuation_meter fluctuation_;
    zdsp::release_envelope fast_;
    zdsp::slow_envelope slow_;
    float previous_transient_ = 0.0f;
    float reduction_db_ = 0.0f;
    float gain_ = 1.0f;
};
