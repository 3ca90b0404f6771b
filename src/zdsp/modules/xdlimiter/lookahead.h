/// A stereo lookahead limiter that lowers a signal until a separate detector signal would stay under a
/// threshold in dB. It is not a hard ceiling: a sudden peak may pass by a few tenths of a dB.
#pragma once

#include "zdsp/modules/xdlimiter/lookahead_channel.h"

#include <cstdint>

struct zdsp_xdlimiter_lookahead_layout {
    /// At most two.
    std::int32_t num_channels;
    std::int32_t max_frames;
};

struct zdsp_xdlimiter_lookahead_config {
    bool enabled = true;
    bool link = false;
    /// On top of the two sub-blocks that the limiter always looks ahead.
    float lookahead_ms = 0.0f;
};

struct zdsp_xdlimiter_lookahead;

std::uint32_t zdsp_xdlimiter_lookahead_get_memory_size(const zdsp_xdlimiter_lookahead_layout* layout);
void zdsp_xdlimiter_lookahead_init(zdsp_xdlimiter_lookahead** handle,
                                   const zdsp_xdlimiter_lookahead_layout* layout, std::int8_t** running);

void zdsp_xdlimiter_lookahead_set_config(zdsp_xdlimiter_lookahead* limiter,
                                         const zdsp_xdlimiter_lookahead_config* config);
/// Clears the envelopes of every channel. A channel that the limiter does not have is ignored.
void zdsp_xdlimiter_lookahead_set_channel(zdsp_xdlimiter_lookahead* limiter, std::int32_t channel,
                                          const zdsp_xdlimiter_lookahead_settings* settings);
void zdsp_xdlimiter_lookahead_set_link(zdsp_xdlimiter_lookahead* limiter, bool link);
/// One for each channel; 0 dB until set.
void zdsp_xdlimiter_lookahead_set_thresholds(zdsp_xdlimiter_lookahead* limiter, const float* thresholds_db);

/// Returns -1, changing nothing, for a sub-block below 1 or more channels than were laid out; otherwise 0.
std::int32_t zdsp_xdlimiter_lookahead_prepare(zdsp_xdlimiter_lookahead* limiter, std::int32_t num_channels,
                                              std::int32_t rate, std::int32_t sub_block);
void zdsp_xdlimiter_lookahead_reset(zdsp_xdlimiter_lookahead* limiter);
/// In place; a signal may be its own detector. `transient` runs from 0 to 1.
void zdsp_xdlimiter_lookahead_process(zdsp_xdlimiter_lookahead* limiter, float* const* signals,
                                      const float* const* detectors, std::int32_t count, float transient);

/// Points at each channel's linear gains of the last block.
void zdsp_xdlimiter_lookahead_gains(const zdsp_xdlimiter_lookahead* limiter, const float** gains);
/// In samples; 0 while disabled.
std::int32_t zdsp_xdlimiter_lookahead_latency(const zdsp_xdlimiter_lookahead* limiter);
bool zdsp_xdlimiter_lookahead_is_enabled(const zdsp_xdlimiter_lookahead* limiter);
