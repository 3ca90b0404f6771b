/// The gain computer of one AGC channel. It advances once a block, and works in dB throughout:
///
///     block peak -> hold -> linear decay -> smoothing -> gain, slewed towards the target
#pragma once

#include "zdsp/core/param_address.h"

#include <zdsp_core_agc.nanopb.h>

#include <cstdint>

struct zdsp_agc_channel {
    /// 0 until prepared.
    float sample_rate;
    std::int32_t frame_size;
    zdsp_core_agc_state parameters;

    // The times among the parameters, for one block.
    float release_step_db;
    float attack_coefficient;
    std::int32_t hold_blocks;

    float held_peak_db;
    std::int32_t hold_counter;
    float decaying_peak_db;
    float smoothed_level_db;
    float gain_db;
};

void zdsp_agc_channel_prepare(zdsp_agc_channel* channel, float sample_rate, std::int32_t frame_size);
/// The level estimate starts at full scale, so that the gain does not rise before the level is known.
void zdsp_agc_channel_reset(zdsp_agc_channel* channel);

/// An attack or release time of 0 is immediate.
void zdsp_agc_channel_set_parameters(zdsp_agc_channel* channel, const zdsp_core_agc_state* parameters);
/// Sets the field whose number is the id of a plain address; any other address changes nothing.
void zdsp_agc_channel_set_float_param(zdsp_agc_channel* channel, zdsp_param_address address, float value);

void zdsp_agc_channel_compute_gain(zdsp_agc_channel* channel, const float* samples, float* gain_db,
                                   std::int32_t count);
