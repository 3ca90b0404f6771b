/// Ten parametric filters in series, for one part of the upmix. It is designed anew, and so starts from rest,
/// only when a filter or the rate really changes.
#pragma once

#include "zdsp/core/shared_cascade.h"

#include <zdsp_iir_filter.nanopb.h>

#include <array>

namespace zdsp::wyndolar {

class equalizer {
public:
    static constexpr int k_num_filters = 10;
    using filter_list = std::array<zdsp_iir_filter_parameters, k_num_filters>;

    equalizer() = default;
    equalizer(memory_carver& carver, std::int32_t num_channels);

    void prepare(std::int32_t sample_rate);
    void reset() { cascade_.reset(); }

    void set_filters(const filter_list& filters);
    const filter_list& filters() const { return filters_; }

    void process(float* const* channels, std::int32_t num_frames) {
        cascade_.process(channels, num_channels_, num_frames);
    }

private:
    shared_cascade cascade_;
    std::int32_t num_channels_ = 0;
    std::int32_t sample_rate_ = 48000;
    filter_list filters_{};
};

} // namespace zdsp::wyndolar
