/// A group of dynamics processors: one for the full band, and one for each decimated sub-band signal.
/// The group lives in its owner's record; the processors are placed behind it.
#pragma once

#include "zdsp/core/dynamics.h"
#include "zdsp/core/memory_carver.h"

#include <cstdint>

struct zdsp_mband_dynamics {
    static constexpr int k_max_bands = 6;

    /// The group does nothing while this is 0.
    std::int32_t enabled;
    std::int32_t sample_rate;
    /// The full rate divided by that of the sub-bands.
    std::int32_t band_decimation;
    /// The owner's scratch, a float for each frame of the longest block.
    float* gain_buffer;
    /// Null in a group without one.
    zdsp_dynamics* full;
    std::int32_t num_bands;
    zdsp_dynamics* bands[k_max_bands];
};

namespace zdsp {

/// An enabled group and its processors, as a part of its owner's layout.
zdsp_mband_dynamics carve_mband_dynamics(memory_carver& carver, bool with_full, std::int32_t num_bands,
                                         float* gain_buffer, std::int32_t band_decimation);

} // namespace zdsp

/// Takes `zdsp_dynamics_get_memory_size` bytes for each processor.
void zdsp_mband_dynamics_init(zdsp_mband_dynamics* group, std::int32_t with_full, std::int32_t num_bands,
                              float* gain_buffer, const void* reserved, std::int32_t band_decimation,
                              std::int8_t** running);
void zdsp_mband_dynamics_prepare(zdsp_mband_dynamics* group, std::int32_t sample_rate);
void zdsp_mband_dynamics_reset(zdsp_mband_dynamics* group);
/// In place. `num_frames` counts at the full rate; `band_signals` may be null without sub-bands.
void zdsp_mband_dynamics_process(zdsp_mband_dynamics* group, std::int32_t num_frames,
                                 std::int32_t num_channels, float** channels, float** band_signals);
