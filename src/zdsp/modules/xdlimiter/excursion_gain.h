/// The slow gain: it drifts by a few dB a second until the predicted excursion peaks near a threshold,
/// which leaves only the last few dB to the fast stages. Its state outlives reset and prepare.
#pragma once

#include <cstdint>

struct zdsp_xdlimiter_excursion_gain_settings {
    float attack_db_per_second = 8.0f;
    float release_db_per_second = 2.0f;
    float peak_release_ms = 1200.0f;
    /// At 1 the gain slows down in proportion as it nears its target; at 0 it keeps its speed.
    float distance_weight = 1.0f;
    float threshold_db = 0.0f;
};

struct zdsp_xdlimiter_excursion_gain {
    zdsp_xdlimiter_excursion_gain_settings settings;
    float block_seconds;
    float inverse_block;
    float peak_release;

    float peak_excess_db;
    float attenuation_db;
};

void zdsp_xdlimiter_excursion_gain_init(zdsp_xdlimiter_excursion_gain** handle, std::int8_t** running);
void zdsp_xdlimiter_excursion_gain_set(zdsp_xdlimiter_excursion_gain* tracker,
                                       const zdsp_xdlimiter_excursion_gain_settings* settings);
void zdsp_xdlimiter_excursion_gain_get(const zdsp_xdlimiter_excursion_gain* tracker,
                                       zdsp_xdlimiter_excursion_gain_settings* settings);
void zdsp_xdlimiter_excursion_gain_prepare(zdsp_xdlimiter_excursion_gain* tracker, std::int32_t rate,
                                           std::int32_t block_length);
/// Takes one step, and writes the linear gains that ramp toward it.
void zdsp_xdlimiter_excursion_gain_process(zdsp_xdlimiter_excursion_gain* tracker, const float* excursion,
                                           float* gains, std::int32_t count);
