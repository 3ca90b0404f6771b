/*
 * Fills the bands in use with one reference level, which follows the excursion in dB and changes
 * slope above a breakpoint.
 */
#include "zdsp/modules/xdlimiter/reference.h"

void zdsp_xdlimiter_reference_init(zdsp_xdlimiter_reference** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_xdlimiter_reference>(running);
}

void zdsp_xdlimiter_reference_set(zdsp_xdlimiter_reference* reference,
                                  const zdsp_xdlimiter_reference_settings* settings) {
    reference->settings = *settings;
}

void zdsp_xdlimiter_reference_set_length(zdsp_xdlimiter_reference* reference, std::int32_t num_bands) {
    reference->length = num_bands;
}

void zdsp_xdlimiter_reference_update(zdsp_xdlimiter_reference* reference, float excursion_db) {
    // With an offset of 1, a breakpoint of -6 and a slope of 0.5, an excursion of -2 dB becomes
    // -4, then -3.
    const auto [offset_db, breakpoint_db, slope] = reference->settings;
    const float level_db =
        excursion_db > breakpoint_db ? breakpoint_db + (excursion_db - breakpoint_db) * slope : excursion_db;
    std::fill_n(reference->values_db.begin(), reference->length, offset_db + level_db);
}

void zdsp_xdlimiter_reference_reset(zdsp_xdlimiter_reference* reference) {
    // Clears every band, while settings and length stay.
    reference->values_db = {};
}
