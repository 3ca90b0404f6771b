/// The spectral shaper gains excursion headroom in two ways, both modelled on a hard-clipped copy of the
/// signal: during transients it adds as much of the clipping distortion as masking hides, and below a
/// cutoff it lowers each bin toward the clipped signal's magnitude. It holds no audio state.
#pragma once

#include "zdsp/fft/fft.h"
#include "zdsp/modules/xdlimiter/bin_smoother.h"

struct zdsp_xdlimiter_spectral_settings {
    bool limit_magnitudes = true;
    /// The most that a bin is lowered.
    float limit_db = 6.0f;
    zdsp_xdlimiter_bin_smoother_settings smoother{.mix = 0.0f, .width_octaves = 0.5f};
    bool readd_distortion = true;
    /// The transient value from which the distortion is added in full.
    float transient_scale = 0.25f;
    /// How far it may exceed the masking threshold, in the bass and from band 9 up.
    float low_offset_db = 6.0f;
    float high_offset_db = 0.0f;
};

struct zdsp_xdlimiter_spectral {
    zdsp_xdlimiter_spectral_settings settings;
    zdsp_xdlimiter_bin_smoother* smoother;
    std::int32_t num_bands;
    const std::int32_t* edge_bins;
    zdsp::xdlimiter::band_values offsets_db;
    float lowest_gain;
};

std::uint32_t zdsp_xdlimiter_spectral_get_memory_size();
void zdsp_xdlimiter_spectral_init(zdsp_xdlimiter_spectral** handle, std::int8_t** running);
void zdsp_xdlimiter_spectral_set(zdsp_xdlimiter_spectral* shaper,
                                 const zdsp_xdlimiter_spectral_settings* settings);
/// Keeps the pointer to the edges.
void zdsp_xdlimiter_spectral_prepare(zdsp_xdlimiter_spectral* shaper, std::int32_t rate,
                                     std::int32_t num_bands, const std::int32_t* edge_bins);

/// Scales `distortion` down to what may be heard, and adds it to `signal`.
void zdsp_xdlimiter_spectral_readd(const zdsp_xdlimiter_spectral* shaper, zdsp_complex* signal,
                                   zdsp_complex* distortion, const float* masking_db, float transient);
/// The output may be either input.
void zdsp_xdlimiter_spectral_limit(const zdsp_xdlimiter_spectral* shaper, const zdsp_complex* signal,
                                   const zdsp_complex* clipped, zdsp_complex* output);
