/*
 * Runs several channels through one chain of biquads that share their coefficients. Starting sets
 * the number of sections, which is also the spacing of the channels' states, so it clears them.
 * Processing then gives the biquad runner each channel's slice of the states, two channels at a
 * time where it can.
 */
#include "zdsp/core/shared_cascade.h"

#include "zdsp/core/filter_bounds.h"

#include <algorithm>
#include <array>

namespace zdsp {

shared_cascade::shared_cascade(memory_carver& carver, std::int32_t max_sections, std::int32_t max_channels)
    : coefficients_(carver.take<float>(std::int64_t{max_sections} * k_biquad_coefficients)),
      states_(carver.take<float>(std::int64_t{max_sections} * max_channels * k_biquad_states)),
      max_channels_(max_channels) {}

void shared_cascade::start(std::int32_t num_sections) {
    num_sections_ = num_sections;
    reset();
}

void shared_cascade::start_filters(std::span<const zdsp_iir_filter_parameters> filters,
                                   std::int32_t sample_rate) {
    std::int32_t num_sections = 0;
    // Works on a copy, so the limits below leave the caller's parameters alone.
    for (zdsp_iir_filter_parameters filter : filters) {
        filter.order = std::min(filter.order, k_max_filter_order);
        filter.gaindb = std::clamp(filter.gaindb, -k_max_filter_gain_db, k_max_filter_gain_db);
        // Each filter's sections go right behind those of the one before, which keeps the chain
        // free of gaps.
        num_sections += zdsp_biquad_design(&filter, sample_rate, section(num_sections));
    }
    // Resonances of high q at high orders multiply beyond float's range; then all play flat together.
    double peak_gain_product = 1.0;
    for (std::int32_t k = 0; k < num_sections; ++k) {
        const float* values = section(k);
        peak_gain_product *= peak_section_gain(values[0], values[1], values[2], -values[3], -values[4]);
    }
    if (!is_bounded_series(peak_gain_product))
        num_sections = 0;
    start(sample_rate > 0 ? num_sections : 0);
}

void shared_cascade::reset() {
    // Covers all the channels there is room for, so one that joins later also starts from rest.
    std::fill_n(states_, max_channels_ * num_sections_ * k_biquad_states, 0.0f);
}

void shared_cascade::process(float* const* channels, std::int32_t num_channels, std::int32_t num_frames) {
    const auto in_place = [&](int c) { return arrays_of(c, channels[c], channels[c]); };
    // Five channels run as 0 with 1, 2 with 3, and then 4 alone.
    for (int c = 0; c + 1 < num_channels; c += 2)
        run_biquads(std::array{in_place(c), in_place(c + 1)}, num_sections_, num_frames);
    if (num_channels % 2 == 1)
        run_biquads(std::array{in_place(num_channels - 1)}, num_sections_, num_frames);
}

void shared_cascade::process_channel(std::int32_t channel, const float* input, float* output,
                                     std::int32_t num_frames) {
    run_biquads(std::array{arrays_of(channel, input, output)}, num_sections_, num_frames);
}

biquad_channel shared_cascade::arrays_of(std::int32_t channel, const float* input, float* output) const {
    // States are packed by the sections in use, not by the maximum: with 3 sections, channel 2
    // starts 6 sections in.
    return {coefficients_, states_ + channel * num_sections_ * k_biquad_states, input, output};
}

} // namespace zdsp
