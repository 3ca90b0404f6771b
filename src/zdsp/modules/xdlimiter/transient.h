/// Tells transients from steady sound by how many critical bands jump in energy at once. The transient
/// value, from 0 to 1, rises at once, is held for three more hops and then decays. One step a hop.
#pragma once

#include "zdsp/modules/xdlimiter/common.h"

/// Bands between the first and the last get values in between.
struct zdsp_xdlimiter_transient_settings {
    float first_band_ms = 20.0f;
    float last_band_ms = 20.0f;
    /// A band jumps when its energy exceeds its running mean by this factor.
    float first_threshold = 1.4f;
    float last_threshold = 1.4f;
    float output_ms = 25.0f;
    bool hold = true;
    /// Quieter bands never jump.
    float floor_db = -48.0f;
};

struct zdsp_xdlimiter_transient {
    zdsp_xdlimiter_transient_settings settings;
    float hop_rate;
    std::int32_t num_bands = zdsp::xdlimiter::k_max_bands;
    zdsp::xdlimiter::band_values thresholds;
    zdsp::xdlimiter::band_values smoothing;
    float output_release;
    float energy_floor;

    zdsp::xdlimiter::band_values mean_energies;
    float held;
    std::int32_t hold_left;
    float output;
};

void zdsp_xdlimiter_transient_init(zdsp_xdlimiter_transient** handle, std::int8_t** running);
void zdsp_xdlimiter_transient_set(zdsp_xdlimiter_transient* detector,
                                  const zdsp_xdlimiter_transient_settings* settings);
/// Needs at least five bands.
void zdsp_xdlimiter_transient_prepare(zdsp_xdlimiter_transient* detector, std::int32_t rate,
                                      std::int32_t num_bands);
void zdsp_xdlimiter_transient_reset(zdsp_xdlimiter_transient* detector);
float zdsp_xdlimiter_transient_process(zdsp_xdlimiter_transient* detector, const float* energies);
