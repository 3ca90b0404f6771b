/// A model of masking: from a spectrum, the level in each critical band below which added distortion
/// goes unheard. Noise masks more than tones do, and masking spreads upward and lingers. One step a hop.
#pragma once

#include "zdsp/fft/fft.h"
#include "zdsp/modules/xdlimiter/common.h"

struct zdsp_xdlimiter_masking {
    /// spreading[source][target] is the share of one band's masking energy that reaches another.
    std::array<zdsp::xdlimiter::band_values, zdsp::xdlimiter::k_max_bands> spreading;
    /// The last bin of each band.
    std::array<std::int32_t, zdsp::xdlimiter::k_max_bands> edge_bins;
    std::int32_t num_bands;
    float fast_retention;
    float slow_retention;

    zdsp::xdlimiter::band_values fast_levels;
    zdsp::xdlimiter::band_values slow_levels;
};

void zdsp_xdlimiter_masking_init(zdsp_xdlimiter_masking** handle, std::int8_t** running);
void zdsp_xdlimiter_masking_prepare(zdsp_xdlimiter_masking* masking, std::int32_t rate);
void zdsp_xdlimiter_masking_reset(zdsp_xdlimiter_masking* masking);
/// Writes a threshold and the mean energy of a bin for each band in use.
void zdsp_xdlimiter_masking_analyse(zdsp_xdlimiter_masking* masking, const zdsp_complex* spectrum,
                                    float* thresholds_db, float* energies);
const std::int32_t* zdsp_xdlimiter_masking_edges(const zdsp_xdlimiter_masking* masking);
/// The bands that end at or below half the rate.
std::int32_t zdsp_xdlimiter_masking_band_count(const zdsp_xdlimiter_masking* masking);
