/*
 * Runs a block through the processor of the full band, if there is one, and then through one
 * processor for each sub-band signal. They all write their gains to the same scratch buffer, which
 * holds them only until they are applied, so they must run one after another. An init rewrites the
 * whole record, and the prepare step then hands the processors their sample rates.
 */
#include "zdsp/core/mband_dynamics.h"

#include <algorithm>

namespace {

/// The side chain hears the signal before the lookahead delays it.
void run(zdsp_dynamics* dynamics, float** channels, int num_channels, int num_frames, float* gains) {
    zdsp_dynamics_compute_gains(dynamics, channels, num_channels, gains, num_frames);
    zdsp_dynamics_delay_channels(dynamics, channels, num_channels, num_frames);
    zdsp_dynamics_apply_gains(dynamics, channels, num_channels, gains, num_frames);
}

} // namespace

zdsp_mband_dynamics zdsp::carve_mband_dynamics(memory_carver& carver, bool with_full, std::int32_t num_bands,
                                               float* gain_buffer, std::int32_t band_decimation) {
    // A decimation below 1 becomes 1, since the group divides by it, and the band count is held to
    // the size of `bands`.
    zdsp_mband_dynamics group{.enabled = 1,
                              .band_decimation = std::max(band_decimation, 1),
                              .gain_buffer = gain_buffer,
                              .full = with_full ? carve_dynamics(carver) : nullptr,
                              .num_bands = std::clamp(num_bands, 0, zdsp_mband_dynamics::k_max_bands)};
    for (int band = 0; band < group.num_bands; ++band)
        group.bands[band] = carve_dynamics(carver);
    return group;
}

void zdsp_mband_dynamics_init(zdsp_mband_dynamics* group, std::int32_t with_full, std::int32_t num_bands,
                              float* gain_buffer, const void* /*reserved*/, std::int32_t band_decimation,
                              std::int8_t** running) {
    *group = zdsp::place(running, zdsp::carve_mband_dynamics, with_full != 0, num_bands, gain_buffer,
                         band_decimation);
}

void zdsp_mband_dynamics_prepare(zdsp_mband_dynamics* group, std::int32_t sample_rate) {
    group->sample_rate = sample_rate;
    if (group->full != nullptr)
        zdsp_dynamics_set_sample_rate(group->full, sample_rate);
    // The sub-band rate is rounded down to a whole number: 44100 with a decimation of 64 gives
    // 689.
    for (int band = 0; band < group->num_bands; ++band)
        zdsp_dynamics_set_sample_rate(group->bands[band], sample_rate / group->band_decimation);
}

void zdsp_mband_dynamics_reset(zdsp_mband_dynamics* group) {
    if (group->full != nullptr)
        zdsp_dynamics_reset(group->full);
    std::for_each_n(group->bands, group->num_bands, zdsp_dynamics_reset);
}

void zdsp_mband_dynamics_process(zdsp_mband_dynamics* group, std::int32_t num_frames,
                                 std::int32_t num_channels, float** channels, float** band_signals) {
    // A disabled group also skips the lookahead delay, so the audio stays undelayed.
    if (group->enabled == 0)
        return;
    if (group->full != nullptr)
        run(group->full, channels, num_channels, num_frames, group->gain_buffer);
    // Each sub-band is a signal of one channel with fewer frames: 512 at the full rate are 8 at a
    // decimation of 64.
    for (int band = 0; band < group->num_bands; ++band)
        run(group->bands[band], &band_signals[band], 1, num_frames / group->band_decimation,
            group->gain_buffer);
}
