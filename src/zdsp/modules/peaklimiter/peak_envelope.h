/// The side chain of one channel of the peak limiter. It works in dB, once a "point" of several samples:
///
///     level over threshold -+- peak hold - shaped hold - adaptive release -+- max - attack - gain ramp
///                           +- slow smoother - breakpoint - slow release --+
#pragma once

#include "zdsp/core/limiter_envelopes.h"

#include <cstdint>

struct zdsp_peak_limiter_settings {
    float slow_release_ms = 500;
    float slow_smoother_ms = 10;
    float slow_breakpoint_db = 0;
    float attack_ms = 0;
    float release_ms = 0;
    float hold_ms = 50;
};

struct zdsp_peak_envelope {
    std::int32_t factor = 1;
    float threshold_db = 0;
    float last_gain = 1;

    /// Derived from the settings: lengths in points, and one-pole coefficients.
    struct {
        std::int32_t hold_points = 1;
        std::int32_t shortest_hold_points = 1;
        zdsp::slow_envelope::tuning slow;
        float attack = 0;
        float power_smoothing = 0;
        float deviation_smoothing = 0;
        float release_exponent = 0;
    } timing;

    struct detector_state {
        zdsp::peak_hold peaks;
        zdsp::shaped_hold hold;
        /// Twice as long; it runs only while the main hold is being shortened.
        zdsp::shaped_hold backing_hold;
        zdsp::fluctuation_meter fluctuation;
        zdsp::release_envelope fast;
        zdsp::slow_envelope slow;
        float previous_peak_db = 0;
        float reduction_db = 0;
    } state;
};

std::uint32_t zdsp_peak_envelope_get_memory_size();

/// Restarts the detector but keeps the last gain, so that retuning does not click.
/// Returns -1 for a factor below 1, otherwise 0.
std::int32_t zdsp_peak_envelope_prepare(zdsp_peak_envelope* envelope, float sample_rate, std::int32_t factor,
                                        const zdsp_peak_limiter_settings* settings);
void zdsp_peak_envelope_reset(zdsp_peak_envelope* envelope);

/// Writes a linear gain for each frame; frames after the last whole point keep its gain.
/// A `transience` above 0, up to 1, shortens the hold and the release.
void zdsp_peak_envelope_process(zdsp_peak_envelope* envelope, const float* signal, float* gains,
                                std::int32_t num_frames, float transience);
