/// Splits a stereo signal into left, right, center and up to two bass channels, bin by bin: what the sides
/// have in common goes to the center, what is out of phase counts as ambience, and the rest stays direct.
/// With unit gains and no bass channel, left plus center is the left input again.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/status.h"

#include <cstdint>

/// Only 2 inputs, room for 5 outputs and a history of 1 frame are supported.
struct zdsp_upmix_config {
    std::int32_t num_inputs;
    std::int32_t output_capacity;
    std::int32_t fft_size;
    std::int32_t history_length;
};

enum zdsp_upmix_role : std::int32_t {
    ZDSP_UPMIX_LEFT = 0,
    ZDSP_UPMIX_RIGHT = 1,
    ZDSP_UPMIX_CENTER = 2,
    ZDSP_UPMIX_FIRST_LFE = 5,
    ZDSP_UPMIX_SECOND_LFE = 6
};

enum zdsp_upmix_part : std::int32_t {
    ZDSP_UPMIX_DIRECT_PART,
    ZDSP_UPMIX_CENTER_PART,
    ZDSP_UPMIX_AMBIENCE_PART,
    ZDSP_UPMIX_LFE_PART
};

inline constexpr int ZDSP_UPMIX_MAX_OUTPUTS = 5;

struct zdsp_upmix;

namespace zdsp {

/// An upmix as a part of its owner's layout. Null when only measuring, and when it cannot be made.
zdsp_upmix* carve_upmix(memory_carver& carver, const zdsp_upmix_config& config);

} // namespace zdsp

std::uint32_t zdsp_upmix_get_memory_size(const zdsp_upmix_config* config);
/// Does nothing for a null `handle`.
zdsp_status zdsp_upmix_init(zdsp_upmix** handle, const zdsp_upmix_config* config, std::int8_t** running);
zdsp_status zdsp_upmix_prepare(zdsp_upmix* self, std::int32_t sample_rate, std::int32_t block_size);
void zdsp_upmix_reset(zdsp_upmix* self);
zdsp_status zdsp_upmix_close(zdsp_upmix* self);

/// The frequency, in Hz, at which half of the amplitude counts as bass. At 0 nothing does.
void zdsp_upmix_set_cutoff(zdsp_upmix* self, float cutoff_hz);
float zdsp_upmix_get_cutoff(const zdsp_upmix* self);

/// The number of bass channels; with none the bass stays in left and right. A mode outside 0 to 2 reads back
/// as 0, silences the outputs and leaves no channel for any role.
void zdsp_upmix_set_lfe_mode(zdsp_upmix* self, std::int32_t mode);
std::int32_t zdsp_upmix_get_lfe_mode(const zdsp_upmix* self);

/// Linear.
void zdsp_upmix_set_gain(zdsp_upmix* self, zdsp_upmix_part part, float gain);
void zdsp_upmix_get_gain(const zdsp_upmix* self, zdsp_upmix_part part, float* gain);

/// -1 when the layout has no such channel.
std::int32_t zdsp_upmix_channel_for_role(const zdsp_upmix* self, std::int32_t role);
std::int32_t zdsp_upmix_get_latency(const zdsp_upmix* self);

void zdsp_upmix_process(zdsp_upmix* self, const float* const* inputs, float* const* outputs,
                        std::int32_t num_frames);
