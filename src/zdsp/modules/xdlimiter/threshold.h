/// The rule for the excursion limiter's threshold, in dB: suppression lowers it from the maximum toward
/// the floor, and a transient raises it toward the ceiling.
#pragma once

#include <cstdint>

struct zdsp_xdlimiter_threshold {
    /// The most that a transient may add.
    float transient_room_db;
    float ceiling_db;
    float floor_db;
    float maximum_db;
};

void zdsp_xdlimiter_threshold_init(zdsp_xdlimiter_threshold** handle, std::int8_t** running);
void zdsp_xdlimiter_threshold_set(zdsp_xdlimiter_threshold* rule, const zdsp_xdlimiter_threshold* settings);
void zdsp_xdlimiter_threshold_get(const zdsp_xdlimiter_threshold* rule, zdsp_xdlimiter_threshold* settings);
float zdsp_xdlimiter_threshold_floor(const zdsp_xdlimiter_threshold* rule);
float zdsp_xdlimiter_threshold_ceiling(const zdsp_xdlimiter_threshold* rule);
/// `suppression` and `transient` run from 0 to 1.
float zdsp_xdlimiter_threshold_compute(const zdsp_xdlimiter_threshold* rule, float suppression,
                                       float transient);
