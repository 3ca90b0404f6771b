/// A compressor, expander or limiter for one or two linked channels:
///
///     level detector -> static curve -> hold -> release -> attack -> gain ramp
///
/// The side chain yields one gain, a "point", for every `sidechain_subsampling_factor` frames. Settings
/// that the arithmetic cannot use are replaced by the nearest usable ones, but read back as given.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/param_address.h"

#include <zdsp_dynamics_light.nanopb.h>

#include <cstdint>

struct zdsp_dynamics;

/// Called with `before` 1 just before the linear gains are applied to the channels, and with 0 just after.
using zdsp_dynamics_gain_callback = void (*)(float** channels, std::int32_t num_channels,
                                             std::int32_t num_frames, const float* gains,
                                             std::int32_t num_gains, std::int32_t before, void* context);

namespace zdsp {

/// A processor with cleared settings and no rate, as a part of its owner's layout.
zdsp_dynamics* carve_dynamics(memory_carver& carver);

} // namespace zdsp

std::uint32_t zdsp_dynamics_get_memory_size();
/// With a null `handle`, only skips the memory that a processor would take. Returns 0.
std::int32_t zdsp_dynamics_init(zdsp_dynamics** handle, std::int8_t** running);
std::int32_t zdsp_dynamics_close();

std::int32_t zdsp_dynamics_set_sample_rate(zdsp_dynamics* dynamics, std::int32_t sample_rate);
void zdsp_dynamics_set_parameters(zdsp_dynamics* dynamics, const zdsp_dynamics_light_parameters* parameters);
void zdsp_dynamics_get_parameters(const zdsp_dynamics* dynamics, zdsp_dynamics_light_parameters* parameters);
/// By field number. The lookahead, the subsampling factor and the detector type cannot be set this way.
void zdsp_dynamics_set_float_param(zdsp_dynamics* dynamics, zdsp_param_address address, float value);
void zdsp_dynamics_set_probe_callback(zdsp_dynamics* dynamics, zdsp_dynamics_gain_callback callback,
                                      void* context);

/// The lookahead in samples, at most 479.
std::int32_t zdsp_dynamics_get_latency(const zdsp_dynamics* dynamics);
float zdsp_dynamics_get_rms_level_db(const zdsp_dynamics* dynamics);

/// The next block fades in over its first point. The smoothed mean square is kept.
void zdsp_dynamics_reset(zdsp_dynamics* dynamics);

// The three steps of a block. `gains` holds one linear gain for each whole point.
void zdsp_dynamics_compute_gains(zdsp_dynamics* dynamics, const float* const* channels,
                                 std::int32_t num_channels, float* gains, std::int32_t num_frames);
void zdsp_dynamics_delay_channels(zdsp_dynamics* dynamics, float* const* channels, std::int32_t num_channels,
                                  std::int32_t num_frames);
/// Frames after the last whole point keep its gain.
void zdsp_dynamics_apply_gains(zdsp_dynamics* dynamics, float** channels, std::int32_t num_channels,
                               const float* gains, std::int32_t num_frames);

/// One point, from dB to dB. With times of 0, successive calls trace the static curve.
float zdsp_dynamics_compute_gain(zdsp_dynamics* dynamics, float level_db);

// The side chain in two halves, for bands that listen to each other.
void zdsp_dynamics_detect_levels(zdsp_dynamics* dynamics, const float* signal, std::int32_t num_frames,
                                 float* levels_db);
/// `link_weights` has a row for each band: at weight 1 another band counts in full, at 0 as 20 dB lower.
void zdsp_dynamics_gains_from_levels(zdsp_dynamics* dynamics, const float* const* levels_db,
                                     const float* link_weights, std::int32_t num_bands, float* gains,
                                     std::int32_t own_band, std::int32_t num_frames);
