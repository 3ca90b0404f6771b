/// The sonvale module's signal path: a filter for each channel, taken from one matrix while a second one
/// receives the next filter set.
#pragma once

#include "zdsp/core/blob.h"
#include "zdsp/core/fir.h"
#include "zdsp/modules/sonvale/filter_matrix.h"

#include <zdsp_sonvale.nanopb.h>

namespace zdsp::sonvale {

class filter_stage {
public:
    filter_stage() = default;
    filter_stage(memory_carver& carver, const zdsp_static_parameters_common& common,
                 const zdsp_sonvale_static_params& limits);

    /// The set waits for the next `install`. A refused one changes nothing.
    zdsp_status load(blob_view filter_set);
    bool has_waiting_set() const { return has_waiting_set_; }

    /// Starts every channel from rest with its filter of the newest set; without one it passes unchanged.
    void install(std::int32_t sample_rate);
    /// Of the filter that `install` would choose.
    std::int32_t latency(std::int32_t sample_rate, std::int32_t channel) const;

    void process(const zdsp_io_buffer& io);

private:
    const zdsp_filter_path* choose(std::int32_t sample_rate, std::int32_t channel) const;

    zdsp_fir* filters_ = nullptr;
    zdsp_filter_matrix* active_ = nullptr;
    zdsp_filter_matrix* spare_ = nullptr;
    std::int32_t max_frames_ = 0;
    bool shared_filter_ = false;
    bool has_waiting_set_ = false;
};

} // namespace zdsp::sonvale
