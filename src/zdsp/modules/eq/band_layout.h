/// Where the graphic equalizer's bands lie, how wide they are, and how much a boost in each counts.
/// Frequencies are in Hz.
#pragma once

#include "zdsp/modules/eq/eq.h"

#include <zdsp_iir_filter.nanopb.h>

#include <array>
#include <span>

namespace zdsp::eq {

struct band {
    /// Without a gain.
    zdsp_iir_filter_parameters filter;
    /// A boost here lowers all bands in proportion to this. It is largest in the bass.
    float weight;
};

struct band_layout {
    std::array<band, k_max_bands> bands{};
    std::int32_t count = 0;
};

/// Whether the frequencies are finite, positive and ascending.
bool are_band_frequencies(std::span<const float> frequencies);

/// The default bands when there are no frequencies. A band at or above half the rate is disabled.
band_layout lay_out_bands(std::span<const float> custom_frequencies, std::int32_t sample_rate);

} // namespace zdsp::eq
