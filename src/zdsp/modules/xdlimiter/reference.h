/// The distortion that the loudspeaker is expected to add to each critical band at a given excursion, in
/// dB: a fixed distance below the excursion, and growing faster than it above a breakpoint.
#pragma once

#include "zdsp/modules/xdlimiter/common.h"

struct zdsp_xdlimiter_reference_settings {
    float offset_db = -30.0f;
    float breakpoint_db = -12.0f;
    float slope = 1.5f;
};

struct zdsp_xdlimiter_reference {
    zdsp_xdlimiter_reference_settings settings;
    zdsp::xdlimiter::band_values values_db;
    std::int32_t length = zdsp::xdlimiter::k_max_bands;
};

void zdsp_xdlimiter_reference_init(zdsp_xdlimiter_reference** handle, std::int8_t** running);
void zdsp_xdlimiter_reference_set(zdsp_xdlimiter_reference* reference,
                                  const zdsp_xdlimiter_reference_settings* settings);
void zdsp_xdlimiter_reference_set_length(zdsp_xdlimiter_reference* reference, std::int32_t num_bands);
void zdsp_xdlimiter_reference_update(zdsp_xdlimiter_reference* reference, float excursion_db);
void zdsp_xdlimiter_reference_reset(zdsp_xdlimiter_reference* reference);
