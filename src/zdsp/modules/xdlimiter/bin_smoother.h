/// Smooths a gain curve across frequency, the more the higher the bin, with a one-pole filter run up and
/// then down the spectrum. Smooth gains keep the filter that they make short in time.
#pragma once

#include "zdsp/modules/xdlimiter/common.h"

struct zdsp_xdlimiter_bin_smoother_settings {
    /// How much of the mean gain below the cutoff carries on above it.
    float mix = 1.0f;
    float width_octaves = 1.0f / 6.0f;
    float cutoff_hz = 4000.0f;
};

struct zdsp_xdlimiter_bin_smoother {
    zdsp_xdlimiter_bin_smoother_settings settings;
    std::int32_t rate;
    std::int32_t cutoff_bin;
    /// An octave above the cutoff, where the transition ends.
    std::int32_t end_bin;
    zdsp::xdlimiter::bin_values coefficients;
};

void zdsp_xdlimiter_bin_smoother_init(zdsp_xdlimiter_bin_smoother** handle, std::int8_t** running);
void zdsp_xdlimiter_bin_smoother_set(zdsp_xdlimiter_bin_smoother* smoother,
                                     const zdsp_xdlimiter_bin_smoother_settings* settings);
void zdsp_xdlimiter_bin_smoother_prepare(zdsp_xdlimiter_bin_smoother* smoother, std::int32_t rate);
std::int32_t zdsp_xdlimiter_bin_smoother_cutoff_bin(const zdsp_xdlimiter_bin_smoother* smoother);

/// Smooths bins 1 to `last_bin` in place.
void zdsp_xdlimiter_bin_smoother_smooth(const zdsp_xdlimiter_bin_smoother* smoother, float* values,
                                        std::int32_t last_bin);
/// Extends linear gains given below the cutoff to every bin, with a smooth transition.
void zdsp_xdlimiter_bin_smoother_shape(const zdsp_xdlimiter_bin_smoother* smoother, float* gains);
