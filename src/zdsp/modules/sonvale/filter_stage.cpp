/*
 * Runs one FIR per channel in place and takes in new filter sets without touching the filters in
 * use. These point into active_, while load decodes into spare_. install swaps the two and points
 * every filter at the new active_, which frees the old one for the next load. It also restarts the
 * filters, so the caller has to choose the moment.
 */
#include "zdsp/modules/sonvale/filter_stage.h"

#include <algorithm>
#include <utility>

namespace zdsp::sonvale {
namespace {

// At namespace scope, so that the address which install hands to a filter stays valid after the
// call.
constexpr float k_identity_tap = 1.0f;

zdsp_filter_matrix* carve_matrix(memory_carver& carver, const zdsp_static_parameters_common& common,
                                 const zdsp_sonvale_static_params& limits) {
    // Room for two sample rates: with 8 channels that is 16 paths, or 2 when one filter serves all
    // channels.
    constexpr int k_max_rates = 2;
    const int channels = common.num_input_channels;
    return carve_filter_matrix(carver, common.max_frames, limits.max_sections, limits.max_taps,
                               k_max_rates * (limits.shared_filter ? 1 : channels), channels);
}

} // namespace

filter_stage::filter_stage(memory_carver& carver, const zdsp_static_parameters_common& common,
                           const zdsp_sonvale_static_params& limits)
    : filters_(carver.take<zdsp_fir>(common.num_input_channels)),
      active_(carve_matrix(carver, common, limits)), spare_(carve_matrix(carver, common, limits)),
      max_frames_(common.max_frames), shared_filter_(limits.shared_filter) {}

zdsp_status filter_stage::load(blob_view filter_set) {
    const zdsp_status status = zdsp_filter_matrix_decode(spare_, filter_set.data(), filter_set.size(), true);
    // After a refusal, a set that was already waiting goes on waiting, since the decoder left
    // spare_ as it was.
    if (status == ZDSP_OK)
        has_waiting_set_ = true;
    return status;
}

const zdsp_filter_path* filter_stage::choose(std::int32_t sample_rate, std::int32_t channel) const {
    const zdsp_filter_matrix* newest = has_waiting_set_ ? spare_ : active_;
    // A rate with exactly one path uses it for every channel, whatever channel number the path
    // carries.
    if (zdsp_filter_matrix_count_rate(newest, sample_rate) == 1)
        return std::ranges::find(newest->paths, newest->paths + newest->path_count, sample_rate,
                                 &zdsp_filter_path::sample_rate);
    return zdsp_filter_matrix_find(newest, sample_rate, shared_filter_ ? 0 : channel);
}

void filter_stage::install(std::int32_t sample_rate) {
    // The flag has to be cleared along with the swap, since choose would otherwise look in spare_,
    // which now holds the old set.
    if (std::exchange(has_waiting_set_, false))
        std::swap(active_, spare_);
    for (int c = 0; c < active_->num_channels; ++c) {
        float* history = active_->histories[c];
        float* states = active_->states[c];
        if (const zdsp_filter_path* path = choose(sample_rate, c))
            zdsp_fir_init(&filters_[c], path->num_taps, path->num_sections, path->taps, path->sections,
                          history, states, max_frames_);
        else
            zdsp_fir_init(&filters_[c], 1, 0, &k_identity_tap, nullptr, history, states, max_frames_);
    }
}

std::int32_t filter_stage::latency(std::int32_t sample_rate, std::int32_t channel) const {
    const zdsp_filter_path* path = choose(sample_rate, channel);
    return path != nullptr ? path->latency : 0;
}

// The caller keeps the block within max_frames and the channels within those carved.
void filter_stage::process(const zdsp_io_buffer& io) {
    for (int c = 0; c < io.num_channels; ++c)
        zdsp_fir_process(&filters_[c], io.channels[c], io.channels[c], io.num_frames);
}

} // namespace zdsp::sonvale
