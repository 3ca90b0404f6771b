/// Splits the bass below the highest fundamental into up to three bands, 0.7 octaves apart, with
/// fourth-order Linkwitz-Riley filters. Band 0 is the lowest. Runs at the low rate.
#pragma once

#include "zdsp/core/status.h"
#include "zdsp/modules/virtualbass3/low_rate.h"

struct zdsp_virtualbass3_crossover_settings {
    std::int32_t num_bands;
    float highest_fundamental_hz;
};

struct zdsp_virtualbass3_crossover {
    struct split {
        zdsp::virtualbass3::fourth_order_filter lowpass;
        zdsp::virtualbass3::fourth_order_filter highpass;
    };

    zdsp_virtualbass3_crossover_settings settings;
    /// 0 until set.
    std::int32_t sample_rate;
    zdsp::virtualbass3::fourth_order_filter bass_lowpass;
    split upper;
    split lower;
    /// Gives the top band the phase that the lower split gives the other two.
    zdsp::virtualbass3::fourth_order_filter allpass;
};

std::uint32_t zdsp_virtualbass3_crossover_get_memory_size();

// These refuse, changing nothing, a band count outside 1 to 3, a fundamental below 10 Hz, a rate below 1.
zdsp_status zdsp_virtualbass3_crossover_init(zdsp_virtualbass3_crossover** handle, std::int8_t** running,
                                             const zdsp_virtualbass3_crossover_settings* settings);
zdsp_status zdsp_virtualbass3_crossover_set_rate(zdsp_virtualbass3_crossover* crossover,
                                                 std::int32_t sample_rate);
zdsp_status zdsp_virtualbass3_crossover_update(zdsp_virtualbass3_crossover* crossover,
                                               const zdsp_virtualbass3_crossover_settings* settings);

/// Writes only the bands in use.
void zdsp_virtualbass3_crossover_process(zdsp_virtualbass3_crossover* crossover, float* band0, float* band1,
                                         float* band2, const float* input, std::int32_t num_frames);
void zdsp_virtualbass3_crossover_reset(zdsp_virtualbass3_crossover* crossover);
