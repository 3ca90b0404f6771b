/*
 * Turns the distortion above masking into a suppression amount through three stages of state,
 * updated once a block. A raw audibility from 0 to 1 is smoothed, the smoothed value feeds a peak
 * hold that falls slowly, and the amount moves toward the held value at limited rates. The
 * coefficients depend on the block rate, so prepare must run before the first block and again when
 * rate or block length changes.
 */
#include "zdsp/modules/xdlimiter/suppression.h"

#include "zdsp/core/time_constants.h"
#include "zdsp/modules/xdlimiter/common.h"

using namespace zdsp::xdlimiter;

namespace {

constexpr float k_fast_ms = 71.5f;
constexpr float k_slow_ms = 226.0f;
constexpr float k_hold_ms = 2375.0f;
/// The unmasked distortion, summed over the bands, that counts as fully audible.
constexpr float k_fully_audible_db = 150.0f;
/// Audibility is tracked fast while the excursion is above this, relative to the floor.
constexpr float k_near_floor_db = -6.0f;
/// How much faster the amount rises for each unit that it lags.
constexpr float k_catch_up = 5.0f;

float audibility(const float* masking_db, const float* distortion_db, int num_bands) {
    // Bands under their masking count as 0 and do not offset others. Ten bands that each exceed it
    // by 7.5 dB sum to 75, an audibility of 0.5.
    float unmasked_db = 0.0f;
    for (int band = 0; band < num_bands; ++band)
        unmasked_db += std::max(distortion_db[band] - masking_db[band], 0.0f);
    return std::min(unmasked_db / k_fully_audible_db, 1.0f);
}

} // namespace

void zdsp_xdlimiter_suppression_init(zdsp_xdlimiter_suppression** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_xdlimiter_suppression>(running);
}

void zdsp_xdlimiter_suppression_set_rates(zdsp_xdlimiter_suppression* suppression,
                                          const zdsp_xdlimiter_suppression_rates* rates) {
    suppression->rates = *rates;
}

void zdsp_xdlimiter_suppression_prepare(zdsp_xdlimiter_suppression* suppression, std::int32_t rate,
                                        std::int32_t block_length) {
    // At 24000 Hz and 32 samples there are 750 blocks a second. The assignment below names no
    // state members, which sets them to zero, and carries the rates over explicitly.
    const float block_rate = static_cast<float>(rate) / static_cast<float>(block_length);
    *suppression = {.rates = suppression->rates,
                    .block_seconds = 1.0f / block_rate,
                    .fast_smoothing = zdsp::smoothing_coefficient(k_fast_ms, block_rate),
                    .slow_smoothing = zdsp::smoothing_coefficient(k_slow_ms, block_rate),
                    .hold_release = zdsp::smoothing_coefficient(k_hold_ms, block_rate)};
}

void zdsp_xdlimiter_suppression_reset(zdsp_xdlimiter_suppression* suppression) {
    suppression->smoothed_audibility = suppression->held_audibility = suppression->amount = 0.0f;
}

void zdsp_xdlimiter_suppression_process(zdsp_xdlimiter_suppression* suppression, const float* masking_db,
                                        const float* distortion_db, std::int32_t num_bands,
                                        float above_floor_db) {
    float& smoothed = suppression->smoothed_audibility;
    float& held = suppression->held_audibility;
    const float smoothing =
        above_floor_db > k_near_floor_db ? suppression->fast_smoothing : suppression->slow_smoothing;
    smoothed += smoothing * (audibility(masking_db, distortion_db, num_bands) - smoothed);
    // Rises at once with the smoothed value but decays toward it with the long hold time, so short
    // gaps in audible distortion hardly lower the target.
    held =
        std::max((1.0f - suppression->hold_release) * held + suppression->hold_release * smoothed, smoothed);

    const float lag = held - suppression->amount;
    // With the default rates, a lag of 1 raises the amount by 0.52 a second and a tiny lag by
    // 0.0867, while the fall is a constant 0.0517. A lag of 0 counts as rising and nothing clamps
    // the sum, so the amount hovers around the held value.
    const float rate =
        lag < 0.0f ? -suppression->rates.release : suppression->rates.attack * (1.0f + k_catch_up * lag);
    suppression->amount += rate * suppression->block_seconds;
}

float zdsp_xdlimiter_suppression_amount(const zdsp_xdlimiter_suppression* suppression) {
    return suppression->amount;
}
