/// One chain of second-order sections for any number of channels: the coefficients are shared, and each
/// channel has a state of its own. The owner names the filters, or designs the sections in place.
#pragma once

#include "zdsp/core/biquad_cascade.h"
#include "zdsp/core/biquad_design.h"
#include "zdsp/core/memory_carver.h"

#include <cstdint>
#include <span>

namespace zdsp {

class shared_cascade {
public:
    shared_cascade() = default;
    /// Takes its arrays from the owner's layout, and starts without sections.
    shared_cascade(memory_carver& carver, std::int32_t max_sections, std::int32_t max_channels);

    /// May be rewritten between blocks; the states carry on.
    float* section(std::int32_t index) { return coefficients_ + index * k_biquad_coefficients; }

    /// Runs the first `num_sections` from now on, starting from rest.
    void start(std::int32_t num_sections);
    /// Designs the filters in series and starts them; none without a sample rate. There must be room for
    /// `k_max_filter_sections` a filter. Orders and gains beyond those that tunings may ask for are designed
    /// as the highest ones. Filters whose sections' peak gains multiply beyond `k_max_series_gain` play flat.
    void start_filters(std::span<const zdsp_iir_filter_parameters> filters, std::int32_t sample_rate);
    void reset();

    /// In place.
    void process(float* const* channels, std::int32_t num_channels, std::int32_t num_frames);
    void process_channel(std::int32_t channel, const float* input, float* output, std::int32_t num_frames);

private:
    biquad_channel arrays_of(std::int32_t channel, const float* input, float* output) const;

    float* coefficients_ = nullptr;
    float* states_ = nullptr;
    std::int32_t max_channels_ = 0;
    std::int32_t num_sections_ = 0;
};

} // namespace zdsp
