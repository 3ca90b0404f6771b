#include "zdsp/modules/eq/band_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace zdsp::eq {
namespace {

constexpr std::array<float, k_default_bands> k_default_frequencies{
    136.0F, 165.14285F, 401.06122F, 974.00586F, 2365.4429F, 5744.647F, 6975.6426F};
constexpr float k_default_shelf_q = 0.6330235F;
constexpr float k_default_peak_q = 0.74854934F;
/// A steeper shelf would overshoot.
constexpr float k_max_shelf_q = 0.70710677F;

struct curve_point {
    float frequency;
    float weight;
};

constexpr std::array<curve_point, 30> k_weighting_curve{{
    {10.0F, 0.21153177F},     {13.07F, 0.3012657F},     {17.1F, 0.41862437F},     {22.37F, 0.56053704F},
    {29.25F, 0.7276483F},     {38.26F, 0.8682094F},     {50.04F, 0.9712078F},     {65.45F, 0.9997332F},
    {85.6F, 0.9750738F},      {111.95F, 0.9103771F},    {146.42F, 0.83268654F},   {191.49F, 0.74396586F},
    {250.43F, 0.65852815F},   {327.53F, 0.5767506F},    {428.37F, 0.5042811F},    {560.24F, 0.4406776F},
    {732.72F, 0.38553497F},   {958.29F, 0.33371723F},   {1253.3F, 0.28436166F},   {1639.13F, 0.23934036F},
    {2143.74F, 0.19656111F},  {2803.7F, 0.15569341F},   {3666.82F, 0.11821517F},  {4795.66F, 0.08622251F},
    {6272.01F, 0.0590045F},   {8202.86F, 0.03777536F},  {10728.13F, 0.02303974F}, {14030.81F, 0.01334614F},
    {18350.22F, 0.00743848F}, {23999.37F, 0.00001552F},
}};

float weight_at(float frequency) {
    const auto above = std::ranges::upper_bound(k_weighting_curve, frequency, {}, &curve_point::frequency);
    if (above == k_weighting_curve.begin())
        return above->weight;
    const curve_point& below = above[-1];
    if (above == k_weighting_curve.end())
        return below.weight;
    const float fraction = (frequency - below.frequency) / (above->frequency - below.frequency);
    return std::lerp(below.weight, above->weight, fraction);
}

/// The span between a band's neighbours, of at least two bands. It is lopsided: the second band and the last
/// but one reach to a step beyond the ends. Stored tunings depend on that.
float width_in_octaves(std::span<const float> frequencies, std::size_t band) {
    const std::size_t last = frequencies.size() - 1;
    const float below_first = frequencies[0] * frequencies[0] / frequencies[1];
    const float above_last = frequencies[last] * frequencies[last] / frequencies[last - 1];
    const float low = band == 1 ? below_first : frequencies[band == 0 ? 0 : band - 1];
    const float high = band + 1 == last ? above_last : frequencies[std::min(band + 1, last)];
    return std::log2(high / low);
}

bool is_shelf(std::span<const float> frequencies, std::size_t band) {
    return band == 0 || band + 1 == frequencies.size();
}

float custom_q(std::span<const float> frequencies, std::size_t band, float sample_rate) {
    if (frequencies.size() == 1)
        return k_max_shelf_q;
    // Widens the upper bands, which the bilinear transform squeezes.
    const float warp =
        band == 0 ? 1.0F : std::cos(std::numbers::pi_v<float> * frequencies[band - 1] / sample_rate);
    const float octaves = width_in_octaves(frequencies, band);
    return is_shelf(frequencies, band) ? std::min(warp * warp / (2.0F * octaves), k_max_shelf_q)
                                       : warp * warp / (0.5F * octaves);
}

zdsp_iir_filter_parameters_dtype type_of(std::span<const float> frequencies, std::size_t band) {
    if (!is_shelf(frequencies, band))
        return zdsp_iir_filter_parameters_dtype_peak;
    return band == 0 ? zdsp_iir_filter_parameters_dtype_lowshelf : zdsp_iir_filter_parameters_dtype_highshelf;
}

} // namespace

bool are_band_frequencies(std::span<const float> frequencies) {
    return std::ranges::all_of(frequencies, [](float hz) { return hz > 0.0F && std::isfinite(hz); }) &&
           std::ranges::adjacent_find(frequencies, std::greater_equal()) == frequencies.end();
}

band_layout lay_out_bands(std::span<const float> custom_frequencies, std::int32_t sample_rate) {
    const bool is_custom = !custom_frequencies.empty();
    const std::span<const float> frequencies = is_custom ? custom_frequencies : k_default_frequencies;
    const auto rate = static_cast<float>(sample_rate);

    band_layout layout{.count = static_cast<std::int32_t>(frequencies.size())};
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        const float default_q = is_shelf(frequencies, k) ? k_default_shelf_q : k_default_peak_q;
        layout.bands[k] = {.filter = {.type = type_of(frequencies, k),
                                      .fchz = frequencies[k],
                                      .gaindb = 0.0F,
                                      .q = is_custom ? custom_q(frequencies, k, rate) : default_q,
                                      .order = 2,
                                      .enabled = frequencies[k] < 0.5F * rate},
                           .weight = weight_at(frequencies[k])};
    }
    return layout;
}

} // namespace zdsp::eq
