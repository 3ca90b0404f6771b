/*
 * Mixes a stereo pair into an output that already holds other sound, either convolved with a
 * filter matrix or dry. The delay lines work on the whole output and are set to one block plus the
 * filter's latency, so that dry and convolved sound arrive together. The rate and the loaded set
 * together decide filter and delay, so prepare and load both go through refresh_filter. Switching
 * with a fade runs through timed phases that process counts down.
 */
#include "zdsp/modules/wyndolar/mimo_path.h"

#include "zdsp/core/block_fade.h"
#include "zdsp/core/claimed_latency.h"
#include "zdsp/core/io_ramp.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/wyndolar/wyndolar.h"

namespace zdsp::wyndolar {
namespace {

constexpr std::int32_t k_channels = 2;
constexpr std::int32_t k_block = k_builtin_static_parameters.max_frames;
constexpr std::int32_t k_max_rates = 2;
// The longest delay ever asked for: one block for the convolver plus the largest filter latency
// that refresh_filter accepts.
constexpr std::int32_t k_max_delay = k_block + k_max_filter_latency;
constexpr std::int32_t k_phase_frames = 4096;

void add_to(const zdsp_io_buffer& output, const zdsp_io_buffer& source) {
    for (int c = 0; c < k_channels; ++c)
        zdsp_vec_add(output.channels[c], source.channels[c], output.channels[c], output.num_frames);
}

} // namespace

mimo_path::mimo_path(memory_carver& carver)
    : convolver_(carve_mimo_convolver(carver, 2 * k_block, k_channels, k_channels, k_max_taps / k_block)),
      filter_set_(carve_mimo_filter_set(carver, k_max_rates, k_channels * k_channels, k_max_taps)),
      delays_{carve_delay(carver, k_max_delay), carve_delay(carver, k_max_delay)} {}

void mimo_path::prepare(std::int32_t sample_rate) {
    sample_rate_ = sample_rate;
    reset();
    refresh_filter();
}

void mimo_path::reset() {
    zdsp_mimo_convolver_reset(convolver_);
    std::ranges::for_each(delays_, zdsp_delay_clear);
}

void mimo_path::close() {
    if (is_complete())
        zdsp_mimo_convolver_close(convolver_);
}

zdsp_status mimo_path::load(blob_view preset) {
    const zdsp_status status = zdsp_mimo_filter_set_decode(filter_set_, preset.data(), preset.size());
    if (status == ZDSP_OK)
        refresh_filter();
    return status;
}

void mimo_path::refresh_filter() {
    const zdsp_mimo_filter_entry* entry = zdsp_mimo_filter_set_find_rate(filter_set_, sample_rate_);
    const std::int32_t claimed = entry != nullptr ? usable_latency(entry->latency) : 0;
    // A larger latency would not fit the delay lines, so such a filter is not started at all.
    const bool can_align = entry != nullptr && claimed <= k_max_filter_latency;
    const bool started = can_align && start_mimo_filter(convolver_, filter_set_, sample_rate_);
    if (!started)
        zdsp_mimo_convolver_clear_filter(convolver_);
    for (zdsp_delay* line : delays_) {
        if (zdsp_delay_get_delay(line) == 0)
            zdsp_delay_clear(line); // It has stood still, and holds what played before that.
        zdsp_delay_set_delay(line, started ? k_block + claimed : 0);
    }
}

std::int32_t mimo_path::filter_latency() const {
    return std::max(delay() - k_block, 0);
}

void mimo_path::set_enabled(bool enabled, bool with_fade) {
    if (std::exchange(enabled_, enabled) == enabled || !with_fade)
        return;
    phase_ = phase::crossfading;
    phase_remaining_ = k_phase_frames;
}

void mimo_path::process(const zdsp_io_buffer& direct, const zdsp_io_buffer& output) {
    const bool convolving = enabled_ || phase_ != phase::steady;
    if (phase_ == phase::crossfading)
        crossfade(direct, output);
    else if (phase_ == phase::ringing_out)
        ring_out(direct, output);
    else if (!enabled_)
        add_to(output, direct);

    // The dry sound must be in the output by now, so that it is delayed along with the other
    // parts. The convolved pair joins afterwards, since it already comes late by the same amount.
    for (int c = 0; c < k_channels; ++c)
        zdsp_delay_process_inplace(delays_[c], output.channels[c], output.num_frames);
    if (convolving) {
        zdsp_mimo_convolver_process(convolver_, direct.channels, direct.num_frames, k_channels, nullptr, 0,
                                    ZDSP_MIMO_REPLACE);
        add_to(output, direct);
    }
}

void mimo_path::crossfade(const zdsp_io_buffer& direct, const zdsp_io_buffer& output) {
    const block_gains rising = fade_in_gains(k_phase_frames, phase_remaining_, output.num_frames);
    const block_gains wet = enabled_ ? rising : rising.complement();
    const block_gains dry = wet.complement();
    // The dry share has to be taken first, because the next call scales the direct pair itself
    // down to the wet share.
    zdsp_io_mix_ramp(&output, &direct, dry.start, dry.end);
    zdsp_io_gain_ramp(&direct, wet.start, wet.end);

    phase_remaining_ -= output.num_frames;
    if (phase_remaining_ <= 0) {
        // After switching off, the convolver still holds a tail, so it runs on for another 4096
        // frames; at 128 frames a block that is 32 blocks.
        phase_ = enabled_ ? phase::steady : phase::ringing_out;
        phase_remaining_ = k_phase_frames;
    }
}

void mimo_path::ring_out(const zdsp_io_buffer& direct, const zdsp_io_buffer& output) {
    add_to(output, direct);
    // Silence goes in, so that the convolver gives out only its tail while the dry pair is already
    // at full level.
    for (int c = 0; c < k_channels; ++c)
        std::fill_n(direct.channels[c], direct.num_frames, 0.0f);
    phase_remaining_ -= output.num_frames;
    if (phase_remaining_ <= 0)
        phase_ = phase::steady;
}

} // namespace zdsp::wyndolar
