/*
 * Filters blocks in place through one running cascade, and replaces it with a second one when the
 * design changes. A change starts the idle cascade on the new filters, runs both on the same input
 * for one block while fading between them, and swaps their roles. `prepare` must come first, as it
 * stores the sample rate that later designs use.
 */
#include "zdsp/modules/brontaeq/crossfading_cascade.h"

#include "support/GainRamp.h"
#include "zdsp/core/biquad_design.h"

#include <algorithm>

namespace zdsp::brontaeq {

// Both cascades get room for the largest design because they trade places. One channel's worth of
// scratch is enough, since a fade finishes each channel before it starts the next.
crossfading_cascade::crossfading_cascade(memory_carver& carver, const zdsp_static_parameters_common& common,
                                         std::int32_t max_filters)
    : running_(carver, max_filters * k_max_filter_sections, common.num_input_channels),
      incoming_(carver, max_filters * k_max_filter_sections, common.num_input_channels),
      incoming_output_(carver.take<float>(common.max_frames)) {}

void crossfading_cascade::prepare(filter_list filters, std::int32_t num_channels, std::int32_t sample_rate) {
    num_channels_ = num_channels;
    sample_rate_ = sample_rate;
    // Only the running cascade is started; the other is set up afresh by each change.
    running_.start_filters(filters, sample_rate_);
}

void crossfading_cascade::process(const zdsp_io_buffer& io) {
    running_.process(io.channels, std::min(io.num_channels, num_channels_), io.num_frames);
}

void crossfading_cascade::process_changing_to(filter_list filters, const zdsp_io_buffer& io) {
    incoming_.start_filters(filters, sample_rate_);
    const auto fade_out = zelvo::GainRamp::between(1.0f, 0.0f, io.num_frames);
    const auto fade_in = zelvo::GainRamp::between(0.0f, 1.0f, io.num_frames);
    for (int c = 0; c < std::min(io.num_channels, num_channels_); ++c) {
        float* samples = io.channels[c];
        // The incoming cascade must read the input first, because the running one then overwrites
        // it in place.
        incoming_.process_channel(c, samples, incoming_output_, io.num_frames);
        running_.process_channel(c, samples, samples, io.num_frames);
        fade_out.apply(samples, samples, io.num_frames);
        fade_in.mix(incoming_output_, samples, io.num_frames);
    }
    // Swapped only after the last channel, so that all channels fade in the same direction. The
    // old cascade keeps its stale state until the next change restarts it.
    std::swap(running_, incoming_);
}

} // namespace zdsp::brontaeq
