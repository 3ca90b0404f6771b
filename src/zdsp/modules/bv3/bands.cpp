/*
 * Keeps the band limits spaced by octaves and turns them into bin ranges and energy weights.
 * `change_band_limits` edits the limits in Hz; `lay_out_bands` then derives the layout for one
 * sample rate and spectrum size, so it has to be run again after any of these change. The energy
 * function measures such a range on a half spectrum.
 */
#include "zdsp/modules/bv3/bands.h"

#include "support/Simd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zdsp::bv3 {
namespace {

// The two outer bounds count as neighbours, so the lowest limit stays at or above 100 Hz and the
// highest at or below 9000 Hz.
constexpr float k_below_lowest_limit_hz = 50.0f;
constexpr float k_top_hz = 18000.0f;
constexpr float k_half_octave = 1.4142135f;
constexpr float k_lowest_audible_hz = 20.0f;

/// The nearest frequency to limit `index` that is an octave from both its neighbours.
float between_neighbours(const band_limits& limits, std::size_t index) {
    const float below = index > 0 ? limits[index - 1] : k_below_lowest_limit_hz;
    const float above = index + 1 < limits.size() ? limits[index + 1] : k_top_hz;
    // With neighbours at 200 and 3000 Hz, a request for 350 Hz becomes 400 Hz. Limits that already
    // keep their octaves leave at least two octaves between the neighbours, so there is always
    // room for the result.
    return std::min(std::max(limits[index], 2.0f * below), 0.5f * above);
}

bool keeps_octaves(const band_limits& limits) {
    return limits.front() >= 2.0f * k_below_lowest_limit_hz && limits.back() <= 0.5f * k_top_hz &&
           std::ranges::adjacent_find(
               limits, [](float lower, float upper) { return upper < 2.0f * lower; }) == limits.end();
}

/// By the number of bins, which is one more than the steps between them: stored tunings depend on this.
float bin_width_hz(float sample_rate, std::int32_t num_bins) {
    return sample_rate * 0.5f / static_cast<float>(num_bins);
}

/// A fit to the share of typical programme energy below a frequency.
double energy_share_below(double frequency_hz) {
    const double steep = std::pow(frequency_hz, 0.3);
    const double shallow = std::pow(frequency_hz, 0.07);
    return (0.0894 * steep - 0.1776 * shallow + 0.0882) / (0.1026 * steep - 0.7633 * shallow + 1.0);
}

} // namespace

bool change_band_limits(band_limits& limits, std::span<const float> requested) {
    band_limits wanted = limits;
    int num_changed = 0;
    std::size_t changed = 0;
    // Values beyond the four limits are ignored, and limits beyond the request keep their value.
    for (std::size_t index = 0; index < std::min(requested.size(), limits.size()); ++index) {
        wanted[index] = requested[index];
        // At these frequencies adjacent floats lie further apart than epsilon, so any real
        // difference counts as a change.
        if (std::abs(wanted[index] - limits[index]) > std::numeric_limits<float>::epsilon()) {
            ++num_changed;
            changed = index;
        }
    }
    if (num_changed == 1)
        limits[changed] = between_neighbours(wanted, changed);
    else if (keeps_octaves(wanted))
        limits = wanted;
    // False when a single limit was moved elsewhere than asked, or when several were refused.
    return limits == wanted;
}

per_band<band_layout> lay_out_bands(const band_limits& limits, float sample_rate, std::int32_t num_bins) {
    const auto bin = [&](float frequency_hz) {
        // At 48000 Hz with 256 bins a bin is 93.75 Hz wide, so 1000 Hz gives 10.67 and lands on
        // bin 11. Clamping precedes the cast, which keeps frequencies above the spectrum on the
        // last bin.
        const float nearest = std::round(frequency_hz / bin_width_hz(sample_rate, num_bins));
        return static_cast<std::int32_t>(std::clamp(nearest, 0.0f, static_cast<float>(num_bins - 1)));
    };
    per_band<band_layout> bands;
    for (std::size_t b = 0; b < bands.size(); ++b) {
        const bool is_top = b == limits.size();
        const float low_hz = b > 0 ? limits[b - 1] : 0.0f;
        const float high_hz = is_top ? k_top_hz : limits[b];
        // A band's `transition_to` and the next one's `flat_from` come from the same product, so
        // flat parts and transitions meet without gap or overlap. In the example above, a limit of
        // 1000 Hz puts the transition from bin 8 to bin 15. The top band is measured only to 18000
        // Hz, but its gain runs to the last bin.
        bands[b] = {.measured_from = bin(low_hz),
                    .measured_to = bin(high_hz),
                    .flat_from = bin(low_hz * k_half_octave),
                    .flat_to = is_top ? num_bins : bin(high_hz / k_half_octave),
                    .transition_to = is_top ? num_bins : bin(high_hz * k_half_octave),
                    .weight = zdsp_bv3_band_weight(low_hz, high_hz, sample_rate, num_bins)};
    }
    return bands;
}

} // namespace zdsp::bv3

float zdsp_bv3_band_weight(float low_hz, float high_hz, float sample_rate, std::int32_t num_bins) {
    using namespace zdsp::bv3;
    const float width_hz = bin_width_hz(sample_rate, num_bins);
    // Snaps a frequency to its bin and moves half a bin outwards, so the share covers whole bins.
    // The floor of 20 Hz also catches the lowest band, whose lower edge would fall below zero.
    const auto share_below_bin_edge = [&](float frequency_hz, float side) {
        return energy_share_below(
            std::max(width_hz * (std::round(frequency_hz / width_hz) + side), k_lowest_audible_hz));
    };
    const double share = share_below_bin_edge(high_hz, 0.5f) - share_below_bin_edge(low_hz, -0.5f);
    // A share that is not positive has no useful reciprocal, so the weight falls back to 1.
    return share > 0.0 ? static_cast<float>(1.0 / share) : 1.0f;
}

float zdsp_bv3_band_energy(const zdsp_complex* spectrum, std::int32_t from, std::int32_t to) {
    if (from >= to)
        return 0.0f;
    // The dot product of the interleaved parts with themselves sums the squared magnitudes. For
    // bins 0 to 3 the function returns bin 0 once plus bins 1 and 2 twice.
    const auto energy = [spectrum](std::int32_t first, std::int32_t end) {
        const auto* parts = reinterpret_cast<const float*>(spectrum + first);
        return zelvo::simd::dot(parts, parts, 2 * (end - first));
    };
    // The DC bin is its own mirror image.
    return from == 0 ? energy(0, 1) + 2.0f * energy(1, to) : 2.0f * energy(from, to);
}

float zdsp_bv3_sum(const float* values, std::int32_t count) {
    return std::accumulate(values, values + count, 0.0f);
}
