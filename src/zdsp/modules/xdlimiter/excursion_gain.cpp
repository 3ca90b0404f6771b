/*
 * Turns the excursion's excess over a threshold into a gain that moves gradually from block to
 * block. A decaying peak of the excess is the target, the attenuation walks towards it in dB at a
 * bounded speed, and a ramp spreads each step over the block. `prepare` sets the block length that
 * times all this, so it must run before `process`; settings may come before or after it.
 */
#include "zdsp/modules/xdlimiter/excursion_gain.h"

#include "support/GainRamp.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/modules/xdlimiter/common.h"

using namespace zdsp::xdlimiter;

namespace {

constexpr float k_full_speed_distance_db = 9.0f;

void update_peak_release(zdsp_xdlimiter_excursion_gain& tracker) {
    // The peak is updated once a block, so its coefficient is for the block rate, which is unknown
    // until `prepare` has run.
    if (tracker.block_seconds > 0.0f)
        tracker.peak_release =
            zdsp::smoothing_coefficient(tracker.settings.peak_release_ms, 1.0f / tracker.block_seconds);
}

float attenuation_step_db(const zdsp_xdlimiter_excursion_gain& tracker) {
    const zdsp_xdlimiter_excursion_gain_settings& settings = tracker.settings;
    const float distance_db = tracker.peak_excess_db - tracker.attenuation_db;
    const float remoteness = std::min(std::abs(distance_db) / k_full_speed_distance_db, 1.0f);
    // With a weight of 0.5, a distance of 4.5 dB gives a remoteness of 0.5 and a speed of 0.75.
    const float speed = 1.0f - settings.distance_weight + settings.distance_weight * remoteness;
    const float slope = distance_db > 0.0f ? settings.attack_db_per_second : -settings.release_db_per_second;
    return speed * slope * tracker.block_seconds;
}

} // namespace

void zdsp_xdlimiter_excursion_gain_init(zdsp_xdlimiter_excursion_gain** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_xdlimiter_excursion_gain>(running);
}

void zdsp_xdlimiter_excursion_gain_set(zdsp_xdlimiter_excursion_gain* tracker,
                                       const zdsp_xdlimiter_excursion_gain_settings* settings) {
    tracker->settings = *settings;
    update_peak_release(*tracker);
}

void zdsp_xdlimiter_excursion_gain_get(const zdsp_xdlimiter_excursion_gain* tracker,
                                       zdsp_xdlimiter_excursion_gain_settings* settings) {
    *settings = tracker->settings;
}

void zdsp_xdlimiter_excursion_gain_prepare(zdsp_xdlimiter_excursion_gain* tracker, std::int32_t rate,
                                           std::int32_t block_length) {
    tracker->block_seconds = static_cast<float>(block_length) / static_cast<float>(rate);
    tracker->inverse_block = 1.0f / static_cast<float>(block_length);
    update_peak_release(*tracker);
}

void zdsp_xdlimiter_excursion_gain_process(zdsp_xdlimiter_excursion_gain* tracker, const float* excursion,
                                           float* gains, std::int32_t count) {
    const float excess = excess_db(excursion, count, tracker->settings.threshold_db);
    const float release = tracker->peak_release;
    // Rises at once and falls gradually: with a release of 0.25, a peak of 6 and an excess of 2
    // give 5.
    tracker->peak_excess_db = std::max(excess, release * excess + (1.0f - release) * tracker->peak_excess_db);

    // Read before the step, so that the ramp starts at the gain that the last block aimed for.
    const float from = zdsp_db_to_gain(-tracker->attenuation_db);
    tracker->attenuation_db += attenuation_step_db(*tracker);
    const float to = zdsp_db_to_gain(-tracker->attenuation_db);
    // The slope fits the block length given to `prepare`, so `count` has to match it for the ramp
    // to arrive at `to`.
    zelvo::GainRamp{from, (to - from) * tracker->inverse_block}.fill(gains, count);
}
