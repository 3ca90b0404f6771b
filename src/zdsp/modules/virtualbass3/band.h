/// The harmonic generator of one bass band, at the low rate. A feedback multiplier makes the first
/// harmonics; each unit of a chain then multiplies them by the band again and normalises the product, so
/// that the output follows the input's level linearly. Lower bands need more units to reach the region.
#pragma once

#include "zdsp/core/status.h"
#include "zdsp/modules/virtualbass3/low_rate.h"

struct zdsp_virtualbass3_band_settings {
    /// 0 to 2, from the lowest band up.
    std::int32_t index;
    /// 1 to 2.
    float width_ratio;
    /// Where the harmonics should lie; 10 to 300.
    float harmonic_region_hz;
    /// 10 to 300.
    float highest_fundamental_hz;
    /// How fast higher harmonics fall off; 0 to 30.
    float slope_db;
};

struct zdsp_virtualbass3_band;

std::uint32_t zdsp_virtualbass3_band_get_memory_size();

// These refuse, changing nothing, settings out of range, a rate below 1 and a block outside 1 to 16 frames.
zdsp_status zdsp_virtualbass3_band_init(zdsp_virtualbass3_band** handle, std::int8_t** running,
                                        const zdsp_virtualbass3_band_settings* settings);
/// Designs everything and resets.
zdsp_status zdsp_virtualbass3_band_set_rate(zdsp_virtualbass3_band* band, std::int32_t sample_rate,
                                            std::int32_t num_frames);
/// A change of anything but the slope restarts the filters and detectors.
zdsp_status zdsp_virtualbass3_band_update(zdsp_virtualbass3_band* band,
                                          const zdsp_virtualbass3_band_settings* settings);

/// One block of the length that was set. The arrays must differ.
void zdsp_virtualbass3_band_process(zdsp_virtualbass3_band* band, float* output, const float* input);
void zdsp_virtualbass3_band_reset(zdsp_virtualbass3_band* band);
/// The detectors' lookahead, in low-rate samples.
std::int32_t zdsp_virtualbass3_band_get_delay(const zdsp_virtualbass3_band* band);
