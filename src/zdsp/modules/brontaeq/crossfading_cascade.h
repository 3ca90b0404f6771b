/// The parametric equalizer's signal path. There are two cascades, so that a new design never disturbs the
/// one that is running: it starts from rest beside it, and takes over within a block.
#pragma once

#include "zdsp/core/module.h"
#include "zdsp/core/shared_cascade.h"

#include <zdsp_iir_filter.nanopb.h>

#include <span>

namespace zdsp::brontaeq {

using filter_list = std::span<const zdsp_iir_filter_parameters>;

class crossfading_cascade {
public:
    crossfading_cascade() = default;
    crossfading_cascade(memory_carver& carver, const zdsp_static_parameters_common& common,
                        std::int32_t max_filters);

    void prepare(filter_list filters, std::int32_t num_channels, std::int32_t sample_rate);
    void reset() { running_.reset(); }

    /// Channels beyond those prepared pass unchanged.
    void process(const zdsp_io_buffer& io);
    /// Processes a block that fades linearly from the running filters to these.
    void process_changing_to(filter_list filters, const zdsp_io_buffer& io);

private:
    shared_cascade running_;
    shared_cascade incoming_;
    float* incoming_output_ = nullptr;
    std::int32_t num_channels_ = 0;
    std::int32_t sample_rate_ = 0;
};

} // namespace zdsp::brontaeq
