/*
 * Delays each channel while its envelope works out a gain from the side chain, then multiplies the
 * two, so that a reduction can begin before the peak that caused it. Storage for the channels is
 * laid out once, and preparing selects how many of them run. Control and settings are kept in the
 * limiter, and `retune` pushes them into the envelopes and delay lines whenever they or the format
 * change. Preparing must come before processing, and a block may not exceed the `max_frames` of
 * the layout.
 */
#include "zdsp/modules/peaklimiter/peak_limiter.h"

#include "zdsp/core/delay.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <span>

struct zdsp_peak_limiter {
    struct channel {
        zdsp_peak_envelope envelope;
        zdsp_delay* lookahead;
        float* gains;
    };

    // Owns nothing: it views channels in the carved memory, and `channels` is a prefix of it.
    std::span<channel> laid_out;
    /// The prepared ones.
    std::span<channel> channels;
    float sample_rate;
    std::int32_t factor;
    zdsp_peak_limiter_control control;
    zdsp_peak_limiter_settings settings;
};

namespace {

constexpr std::int32_t k_lookahead_capacity = 512;

void retune(zdsp_peak_limiter& limiter) {
    const std::int64_t requested = zdsp::whole_steps(limiter.control.lookahead_ms, limiter.sample_rate);
    // The sum is formed in 64 bits before it is cut to the capacity. With a factor of 16, a
    // request of 0 gives 32 samples, a request of 480 gives exactly 512, and a longer one stays at
    // 512.
    const auto delay =
        std::min<std::int64_t>(requested + std::int64_t{2} * limiter.factor, k_lookahead_capacity);
    for (auto& channel : limiter.channels) {
        // Thresholds live in the envelopes and survive this call, whereas the detector state does
        // not.
        zdsp_peak_envelope_prepare(&channel.envelope, limiter.sample_rate, limiter.factor, &limiter.settings);
        zdsp_delay_set_delay(channel.lookahead, static_cast<std::int32_t>(delay));
    }
}

// Needs at least one channel. The first channel's buffer collects the minimum and is then copied
// to the others, so the gains read out later are the linked ones. Each envelope still keeps its
// own last gain.
void share_smallest_gain(std::span<zdsp_peak_limiter::channel> channels, std::int32_t num_frames) {
    float* smallest = channels.front().gains;
    for (const auto& other : channels.subspan(1))
        zdsp_vec_min(smallest, other.gains, smallest, num_frames);
    for (const auto& other : channels.subspan(1))
        zdsp_vec_copy(smallest, other.gains, num_frames);
}

} // namespace

// Runs both to measure and to place, so both passes must take the same pieces in the same order.
// Results may be written through only while placing.
zdsp_peak_limiter* zdsp::carve_peak_limiter(memory_carver& carver, const zdsp_peak_limiter_config& config) {
    auto* limiter = carver.take<zdsp_peak_limiter>();
    auto* channels = carver.take<zdsp_peak_limiter::channel>(config.num_channels);
    for (std::int32_t c = 0; c < config.num_channels; ++c) {
        const zdsp_peak_limiter::channel channel{.lookahead = carve_delay(carver, k_lookahead_capacity),
                                                 .gains = carver.take<float>(config.max_frames)};
        if (carver.placing())
            channels[c] = channel;
    }
    // A negative channel count becomes an empty span instead of wrapping to a huge size.
    if (carver.placing())
        limiter->laid_out = {channels, static_cast<std::size_t>(std::max(config.num_channels, 0))};
    return limiter;
}

std::uint32_t zdsp_peak_limiter_get_memory_size(const zdsp_peak_limiter_config* config) {
    return zdsp::measure(zdsp::carve_peak_limiter, *config);
}

void zdsp_peak_limiter_init(zdsp_peak_limiter** handle, const zdsp_peak_limiter_config* config,
                            std::int8_t** running) {
    if (handle != nullptr)
        *handle = zdsp::place(running, zdsp::carve_peak_limiter, *config);
}

std::int32_t zdsp_peak_limiter_prepare(zdsp_peak_limiter* limiter, std::int32_t num_channels,
                                       std::int32_t sample_rate, std::int32_t factor) {
    // All the checks precede the first write, so a refused call leaves the previous preparation in
    // force.
    if (factor < 1 || num_channels < 0 || num_channels > std::ssize(limiter->laid_out))
        return -1;
    limiter->channels = limiter->laid_out.first(num_channels);
    limiter->sample_rate = static_cast<float>(sample_rate);
    limiter->factor = factor;
    // Old audio must not come out of the delay lines under the new format.
    for (auto& channel : limiter->channels)
        zdsp_delay_clear(channel.lookahead);
    retune(*limiter);
    return 0;
}

void zdsp_peak_limiter_set(zdsp_peak_limiter* limiter, const zdsp_peak_limiter_control* control,
                           const zdsp_peak_limiter_settings* settings) {
    limiter->control = *control;
    limiter->settings = *settings;
    // A positive sample rate marks a prepared limiter. Without one the values are only stored, and
    // preparing applies them later.
    if (limiter->sample_rate > 0.0f)
        retune(*limiter);
}

// Takes effect from the next block and skips `retune`, so the detectors keep running.
void zdsp_peak_limiter_set_link(zdsp_peak_limiter* limiter, bool link) {
    limiter->control.link = link;
}

// Reads one value for each prepared channel, so the array must be at least that long.
void zdsp_peak_limiter_set_thresholds(zdsp_peak_limiter* limiter, const std::int32_t* thresholds_db) {
    for (auto& channel : limiter->channels)
        channel.envelope.threshold_db = static_cast<float>(*thresholds_db++);
}

bool zdsp_peak_limiter_is_active(const zdsp_peak_limiter* limiter) {
    return limiter->control.active != 0;
}

std::int32_t zdsp_peak_limiter_get_latency(const zdsp_peak_limiter* limiter) {
    // The test for an empty span also guards the call to `front` below.
    if (!zdsp_peak_limiter_is_active(limiter) || limiter->channels.empty())
        return 0;
    return zdsp_delay_get_delay(limiter->channels.front().lookahead);
}

// The pointers go to buffers fixed by the layout, so they stay valid through later retuning and
// processing.
void zdsp_peak_limiter_get_gains(const zdsp_peak_limiter* limiter, const float** gains) {
    for (const auto& channel : limiter->channels)
        *gains++ = channel.gains;
}

void zdsp_peak_limiter_reset(zdsp_peak_limiter* limiter) {
    // Covers all laid out channels, so one that is prepared again later does not start with old
    // state.
    for (auto& channel : limiter->laid_out) {
        zdsp_delay_clear(channel.lookahead);
        zdsp_peak_envelope_reset(&channel.envelope);
    }
}

void zdsp_peak_limiter_process(zdsp_peak_limiter* limiter, float* const* audio,
                               const float* const* side_chain, std::int32_t num_frames, float transience) {
    if (!zdsp_peak_limiter_is_active(limiter))
        return;
    const auto channels = limiter->channels;
    // All envelopes run before any audio is changed, because the side chain may be the same
    // buffers and linking needs every channel's gains.
    for (std::size_t c = 0; c < channels.size(); ++c)
        zdsp_peak_envelope_process(&channels[c].envelope, side_chain[c], channels[c].gains, num_frames,
                                   transience);
    if (limiter->control.link && channels.size() >= 2)
        share_smallest_gain(channels, num_frames);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        // The delay comes before the multiplication, so the gains meet the audio that they were
        // computed for.
        zdsp_delay_process_inplace(channels[c].lookahead, audio[c], num_frames);
        zdsp_vec_mul(audio[c], channels[c].gains, audio[c], num_frames);
    }
}
