/// Judges how audible the loudspeaker's distortion would be above the masking thresholds, and follows
/// that slowly with the suppression amount, from about 0 (masked) to about 1. One step a block.
#pragma once

#include <cstdint>

/// In changes of the amount a second.
struct zdsp_xdlimiter_suppression_rates {
    float attack = 0.0867f;
    float release = 0.0517f;
};

struct zdsp_xdlimiter_suppression {
    zdsp_xdlimiter_suppression_rates rates;
    float block_seconds;
    float fast_smoothing;
    float slow_smoothing;
    float hold_release;

    float smoothed_audibility;
    float held_audibility;
    float amount;
};

void zdsp_xdlimiter_suppression_init(zdsp_xdlimiter_suppression** handle, std::int8_t** running);
void zdsp_xdlimiter_suppression_set_rates(zdsp_xdlimiter_suppression* suppression,
                                          const zdsp_xdlimiter_suppression_rates* rates);
/// Also resets.
void zdsp_xdlimiter_suppression_prepare(zdsp_xdlimiter_suppression* suppression, std::int32_t rate,
                                        std::int32_t block_length);
void zdsp_xdlimiter_suppression_reset(zdsp_xdlimiter_suppression* suppression);
/// `above_floor_db` is the excursion relative to the lowest limiter threshold.
void zdsp_xdlimiter_suppression_process(zdsp_xdlimiter_suppression* suppression, const float* masking_db,
                                        const float* distortion_db, std::int32_t num_bands,
                                        float above_floor_db);
float zdsp_xdlimiter_suppression_amount(const zdsp_xdlimiter_suppression* suppression);
