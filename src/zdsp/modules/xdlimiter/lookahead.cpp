/*
 * Lowers each signal by a gain computed from its detector, and delays the signal so that the gain
 * is already down when a peak comes out. Each channel pairs a delay line and a gain buffer with a
 * kernel that does the level work. Channel settings may come before prepare, which turns them into
 * coefficients once the rate and sub-block are known. Processing computes every gain, links the
 * two channels if asked, and only then delays and multiplies.
 */
#include "zdsp/modules/xdlimiter/lookahead.h"

#include "zdsp/core/delay.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/modules/xdlimiter/common.h"

#include <span>

using namespace zdsp::xdlimiter;

struct zdsp_xdlimiter_lookahead {
    struct channel {
        zdsp_delay* line;
        float* gains;
        zdsp_xdlimiter_lookahead_settings settings;
        zdsp_xdlimiter_lookahead_channel kernel;
    };

    std::array<channel, k_channels> channels;
    std::int32_t max_channels;
    std::int32_t num_channels;
    zdsp_xdlimiter_lookahead_config config;
    /// 0 until prepared.
    float rate;
    std::int32_t sub_block;

    std::span<channel> in_use() { return std::span(channels).first(num_channels); }
};

namespace {

constexpr std::int32_t k_line_capacity = 512;

// Serves both measuring and placing, so both take the same pieces in the same order. The record is
// built in a local and written through the taken pointer only while placing. The channel count has
// to be set before in_use() can tell which channels need a line and a buffer.
zdsp_xdlimiter_lookahead* carve_lookahead(zdsp::memory_carver& carver,
                                          const zdsp_xdlimiter_lookahead_layout& layout) {
    auto* limiter = carver.take<zdsp_xdlimiter_lookahead>();
    zdsp_xdlimiter_lookahead parts{};
    parts.num_channels = parts.max_channels = std::clamp(layout.num_channels, 1, k_channels);
    for (auto& channel : parts.in_use())
        channel = {zdsp::carve_delay(carver, k_line_capacity), carver.take<float>(layout.max_frames)};
    if (carver.placing())
        *limiter = parts;
    return limiter;
}

// A peak in sub-block n leaves the peak shapes at step n + 1, whose ramp ends at the new gain, and
// its samples play in n + 2. With sub-blocks of 32 and no extra lookahead the delay is thus 64
// samples. A sum above the line's capacity is cut to 512.
void update_delays(zdsp_xdlimiter_lookahead& limiter) {
    const std::int32_t delay =
        zdsp::whole_steps(limiter.config.lookahead_ms, limiter.rate) + 2 * limiter.sub_block;
    for (auto& channel : limiter.in_use())
        zdsp_delay_set_delay(channel.line, std::min(delay, k_line_capacity));
}

void update_kernels(zdsp_xdlimiter_lookahead& limiter) {
    // Without a rate there is no step rate to derive coefficients from, so stored settings wait
    // for prepare.
    if (limiter.rate <= 0.0f)
        return;
    for (auto& channel : limiter.in_use())
        channel.kernel.prepare(channel.settings, limiter.rate, limiter.sub_block);
}

} // namespace

std::uint32_t zdsp_xdlimiter_lookahead_get_memory_size(const zdsp_xdlimiter_lookahead_layout* layout) {
    return zdsp::measure(carve_lookahead, *layout);
}

void zdsp_xdlimiter_lookahead_init(zdsp_xdlimiter_lookahead** handle,
                                   const zdsp_xdlimiter_lookahead_layout* layout, std::int8_t** running) {
    *handle = zdsp::place(running, carve_lookahead, *layout);
}

void zdsp_xdlimiter_lookahead_set_config(zdsp_xdlimiter_lookahead* limiter,
                                         const zdsp_xdlimiter_lookahead_config* config) {
    limiter->config = *config;
    update_delays(*limiter);
}

void zdsp_xdlimiter_lookahead_set_channel(zdsp_xdlimiter_lookahead* limiter, std::int32_t channel,
                                          const zdsp_xdlimiter_lookahead_settings* settings) {
    if (channel < 0 || channel >= limiter->num_channels)
        return;
    limiter->channels[channel].settings = *settings;
    update_kernels(*limiter);
}

void zdsp_xdlimiter_lookahead_set_link(zdsp_xdlimiter_lookahead* limiter, bool link) {
    limiter->config.link = link;
}

// Thresholds live in the kernels, whose prepare leaves them alone, so they outlast new settings
// and a new rate.
void zdsp_xdlimiter_lookahead_set_thresholds(zdsp_xdlimiter_lookahead* limiter, const float* thresholds_db) {
    for (int c = 0; c < limiter->num_channels; ++c)
        limiter->channels[c].kernel.set_threshold(thresholds_db[c]);
}

std::int32_t zdsp_xdlimiter_lookahead_prepare(zdsp_xdlimiter_lookahead* limiter, std::int32_t num_channels,
                                              std::int32_t rate, std::int32_t sub_block) {
    if (sub_block < 1 || num_channels < 0 || num_channels > limiter->max_channels)
        return -1;
    limiter->num_channels = num_channels;
    limiter->rate = static_cast<float>(rate);
    limiter->sub_block = sub_block;
    update_kernels(*limiter);
    for (auto& channel : limiter->in_use())
        zdsp_delay_clear(channel.line);
    update_delays(*limiter);
    return 0;
}

void zdsp_xdlimiter_lookahead_reset(zdsp_xdlimiter_lookahead* limiter) {
    for (auto& channel : limiter->in_use()) {
        zdsp_delay_clear(channel.line);
        channel.kernel.reset();
    }
}

void zdsp_xdlimiter_lookahead_process(zdsp_xdlimiter_lookahead* limiter, float* const* signals,
                                      const float* const* detectors, std::int32_t count, float transient) {
    if (!limiter->config.enabled)
        return;
    // Gains for all channels come first, because the delay overwrites signals that may also be
    // detectors. The count must not exceed the laid-out max_frames, which is the size of each gain
    // buffer.
    auto& channels = limiter->channels;
    for (int c = 0; c < limiter->num_channels; ++c)
        channels[c].kernel.process(detectors[c], channels[c].gains, count, transient);
    if (limiter->config.link && limiter->num_channels == 2)
        link_gains(channels[0].gains, channels[1].gains, count);
    for (int c = 0; c < limiter->num_channels; ++c) {
        zdsp_delay_process_inplace(channels[c].line, signals[c], count);
        zdsp_vec_mul(signals[c], channels[c].gains, signals[c], count);
    }
}

void zdsp_xdlimiter_lookahead_gains(const zdsp_xdlimiter_lookahead* limiter, const float** gains) {
    for (int c = 0; c < limiter->num_channels; ++c)
        gains[c] = limiter->channels[c].gains;
}

std::int32_t zdsp_xdlimiter_lookahead_latency(const zdsp_xdlimiter_lookahead* limiter) {
    // Read from the line, after the cap. Channel 0 has one even if prepared for no channels, since
    // the layout is clamped to at least one.
    return limiter->config.enabled ? zdsp_delay_get_delay(limiter->channels[0].line) : 0;
}

bool zdsp_xdlimiter_lookahead_is_enabled(const zdsp_xdlimiter_lookahead* limiter) {
    return limiter->config.enabled;
}
