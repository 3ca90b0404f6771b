/// A lookahead peak limiter: an envelope and a delay line for each channel, optionally linked so that all
/// channels take the smallest gain. The ceiling is not hard: a slow attack or a short hold lets peaks by.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/modules/peaklimiter/peak_envelope.h"

struct zdsp_peak_limiter_config {
    std::int32_t num_channels;
    std::int32_t max_frames;
};

struct zdsp_peak_limiter_control {
    /// The limiter does nothing, and has no latency, while this is 0.
    std::int32_t active = 0;
    bool link = true;
    /// Beyond the two points that the detector needs.
    float lookahead_ms = 0;
};

struct zdsp_peak_limiter;

namespace zdsp {

/// An inactive limiter, as a part of its owner's layout.
zdsp_peak_limiter* carve_peak_limiter(memory_carver& carver, const zdsp_peak_limiter_config& config);

} // namespace zdsp

std::uint32_t zdsp_peak_limiter_get_memory_size(const zdsp_peak_limiter_config* config);
/// Does nothing with a null `handle`.
void zdsp_peak_limiter_init(zdsp_peak_limiter** handle, const zdsp_peak_limiter_config* config,
                            std::int8_t** running);

/// `factor` is the length of a point. Returns -1, changing nothing, for a factor below 1 or more
/// channels than were laid out; otherwise 0.
std::int32_t zdsp_peak_limiter_prepare(zdsp_peak_limiter* limiter, std::int32_t num_channels,
                                       std::int32_t sample_rate, std::int32_t factor);
/// Restarts the detectors, without a jump in the gain.
void zdsp_peak_limiter_set(zdsp_peak_limiter* limiter, const zdsp_peak_limiter_control* control,
                           const zdsp_peak_limiter_settings* settings);
void zdsp_peak_limiter_set_link(zdsp_peak_limiter* limiter, bool link);
/// One for each prepared channel; they start at 0.
void zdsp_peak_limiter_set_thresholds(zdsp_peak_limiter* limiter, const std::int32_t* thresholds_db);

bool zdsp_peak_limiter_is_active(const zdsp_peak_limiter* limiter);
std::int32_t zdsp_peak_limiter_get_latency(const zdsp_peak_limiter* limiter);
/// Points `gains` at each prepared channel's linear gains of the last block.
void zdsp_peak_limiter_get_gains(const zdsp_peak_limiter* limiter, const float** gains);

void zdsp_peak_limiter_reset(zdsp_peak_limiter* limiter);
/// In place; `side_chain` may be the audio itself.
void zdsp_peak_limiter_process(zdsp_peak_limiter* limiter, float* const* audio,
                               const float* const* side_chain, std::int32_t num_frames, float transience);
