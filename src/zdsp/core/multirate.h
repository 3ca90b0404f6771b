/// Takes blocks down to a low rate through a chain of polyphase stages, and back up again. A
/// complementary bank also yields the high band, the input less its own re-interpolated low band, and
/// adds it back on the way up: untouched bands then sum to the delayed input, whatever the filters.
///
/// The order of calls: size query, init, set_stages, then analyze and synthesize for each block.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/polyphase.h"

#include <cstdint>

struct zdsp_multirate_config {
    /// The most full-rate frames in one call.
    std::int32_t block_size;
    std::int32_t max_taps;
    /// In full-rate samples.
    std::int32_t max_extra_delay;
    bool complementary;
    std::int32_t num_decimator_channels;
    std::int32_t num_interpolator_channels;
    std::int32_t num_stages;
};

struct zdsp_multirate_stage {
    std::int32_t factor;
    /// A multiple of the factor.
    std::int32_t num_taps;
    /// In samples at the stage's input rate.
    std::int32_t delay;
    /// Must outlive the bank.
    const float* coefficients;
};

struct zdsp_multirate_bank;

namespace zdsp {

/// A bank without stages, as a part of its owner's layout.
zdsp_multirate_bank* carve_multirate(memory_carver& carver, const zdsp_multirate_config& config);

} // namespace zdsp

std::uint32_t zdsp_multirate_get_memory_size(const zdsp_multirate_config* config);
void zdsp_multirate_init(zdsp_multirate_bank** handle, const zdsp_multirate_config* config,
                         std::int8_t** running);

/// Installs the stages, in the order of decimation, and resets. Returns 0, or `k_multirate_mismatch`,
/// changing nothing, when they do not fit the configuration.
std::int32_t zdsp_multirate_set_stages(zdsp_multirate_bank* bank, const zdsp_multirate_stage* const* stages);
/// Clears the audio and keeps the stages and the extra delay.
void zdsp_multirate_reset(zdsp_multirate_bank* bank);

/// Delays the high band by as many full-rate samples as the owner delays the low band; limited to what
/// the bank can hold, which is at least the configured maximum.
void zdsp_multirate_set_extra_delay(zdsp_multirate_bank* bank, std::int32_t samples);
/// Down and up again, with the extra delay, in full-rate samples.
std::int32_t zdsp_multirate_get_latency(const zdsp_multirate_bank* bank);
std::int32_t zdsp_multirate_get_total_factor(const zdsp_multirate_bank* bank);
const zdsp_multirate_stage* zdsp_multirate_first_stage(const zdsp_multirate_bank* bank);

// The high bands may be null unless the bank is complementary. The `_channels` forms serve only the
// first `num_channels` channels.
void zdsp_multirate_analyze(zdsp_multirate_bank* bank, const float* const* inputs, std::int32_t num_frames,
                            float* const* low_bands, float* const* high_bands);
void zdsp_multirate_analyze_channels(zdsp_multirate_bank* bank, const float* const* inputs,
                                     std::int32_t num_frames, float* const* low_bands,
                                     float* const* high_bands, std::int32_t num_channels);
void zdsp_multirate_synthesize(zdsp_multirate_bank* bank, const float* const* low_bands,
                               const float* const* high_bands, std::int32_t num_low_frames,
                               float* const* outputs);
void zdsp_multirate_synthesize_channels(zdsp_multirate_bank* bank, const float* const* low_bands,
                                        const float* const* high_bands, std::int32_t num_low_frames,
                                        float* const* outputs, std::int32_t num_channels);
/// Multiplies each channel's delayed high band by the same full-rate `high_band_gains`.
void zdsp_multirate_synthesize_weighted(zdsp_multirate_bank* bank, const float* const* low_bands,
                                        const float* const* high_bands, const float* high_band_gains,
                                        std::int32_t num_low_frames, float* const* outputs);
