/// A subsonic high-pass and a low shelf on every channel. As two sections of one cascade they cost no more
/// than one. The shelf keeps its state while it is switched off.
#pragma once

#include "zdsp/core/biquad_cascade.h"
#include "zdsp/core/module.h"

#include <array>

namespace zdsp::virtualbass3 {

class input_filter {
public:
    // Where a design puts its one section.
    float* highpass() { return coefficients_.data(); }
    float* shelf() { return coefficients_.data() + k_biquad_coefficients; }

    void reset() { states_ = {}; }

    void process(zdsp_io_buffer& io, bool with_shelf) {
        std::array<biquad_channel, k_max_channels> channels{};
        for (std::int32_t c = 0; c < io.num_channels; ++c)
            channels[c] = {coefficients_.data(), states_[c].data(), io.channels[c], io.channels[c]};
        run_biquads(std::span(channels).first(io.num_channels), with_shelf ? 2 : 1, io.num_frames);
    }

private:
    static constexpr std::size_t k_sections = 2;
    static constexpr std::size_t k_max_channels = k_builtin_static_parameters.num_input_channels;

    std::array<float, k_sections * k_biquad_coefficients> coefficients_{};
    std::array<std::array<float, k_sections * k_biquad_states>, k_max_channels> states_{};
};

} // namespace zdsp::virtualbass3
