/*
 * Stores the four levels of the threshold rule and evaluates it from them without any other state,
 * so new levels apply from the next computation.
 */
#include "zdsp/modules/xdlimiter/threshold.h"

#include "zdsp/modules/xdlimiter/common.h"

namespace {

/// The share of the transient room that full suppression takes away.
constexpr float k_suppressed_room = 0.9f;

} // namespace

void zdsp_xdlimiter_threshold_init(zdsp_xdlimiter_threshold** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_xdlimiter_threshold>(running);
}

void zdsp_xdlimiter_threshold_set(zdsp_xdlimiter_threshold* rule, const zdsp_xdlimiter_threshold* settings) {
    *rule = *settings;
}

void zdsp_xdlimiter_threshold_get(const zdsp_xdlimiter_threshold* rule, zdsp_xdlimiter_threshold* settings) {
    *settings = *rule;
}

float zdsp_xdlimiter_threshold_floor(const zdsp_xdlimiter_threshold* rule) {
    return rule->floor_db;
}

float zdsp_xdlimiter_threshold_ceiling(const zdsp_xdlimiter_threshold* rule) {
    return rule->ceiling_db;
}

float zdsp_xdlimiter_threshold_compute(const zdsp_xdlimiter_threshold* rule, float suppression,
                                       float transient) {
    // With a floor of -20, a maximum of -10 and a suppression of 0.5, the base is -15. A transient
    // room of 6 shrinks to 3.3, and a ceiling of -12 cuts it to 3, so a full transient lands
    // exactly on the ceiling.
    const float base_db = rule->floor_db + (1.0f - suppression) * (rule->maximum_db - rule->floor_db);
    const float room_db = std::min((1.0f - k_suppressed_room * suppression) * rule->transient_room_db,
                                   rule->ceiling_db - base_db);
    return base_db + room_db * transient;
}
