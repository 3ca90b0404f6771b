/*
 * Turns a list of band centres into filter settings: a shelf at each end, peaks between.
 * `lay_out_bands` gives each band a type, a Q and a weight; the Q comes from fixed constants for
 * the default bands and from the spacing of the neighbours for custom ones. It checks nothing
 * itself, so custom frequencies must first pass `are_band_frequencies` and number at most
 * `k_max_bands`.
 */
#include "zdsp/modules/eq/band_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace zdsp::eq {
namespace {

// The five inner bands lie a factor of about 2.43 apart, the two outer ones only half that factor,
// about 1.21, from their neighbours.
constexpr std::array<float, k_default_bands> k_default_frequencies{
    136.0f, 165.14285f, 401.06122f, 974.00586f, 2365.4429f, 5744.647f, 6975.6426f};
constexpr float k_default_shelf_q = 0.6330235f;
constexpr float k_default_peak_q = 0.74854934f;
/// A steeper shelf would overshoot.
constexpr float k_max_shelf_q = 0.70710677f;

struct curve_point {
    float frequency;
    float weight;
};

// Must stay strictly ascending in frequency: `weight_at` searches it by bisection and divides by
// the distance between neighbouring points.
constexpr std::array<curve_point, 30> k_weighting_curve{{
    {10.0f, 0.21153177f},     {13.07f, 0.3012657f},     {17.1f, 0.41862437f},     {22.37f, 0.56053704f},
    {29.25f, 0.7276483f},     {38.26f, 0.8682094f},     {50.04f, 0.9712078f},     {65.45f, 0.9997332f},
    {85.6f, 0.9750738f},      {111.95f, 0.9103771f},    {146.42f, 0.83268654f},   {191.49f, 0.74396586f},
    {250.43f, 0.65852815f},   {327.53f, 0.5767506f},    {428.37f, 0.5042811f},    {560.24f, 0.4406776f},
    {732.72f, 0.38553497f},   {958.29f, 0.33371723f},   {1253.3f, 0.28436166f},   {1639.13f, 0.23934036f},
    {2143.74f, 0.19656111f},  {2803.7f, 0.15569341f},   {3666.82f, 0.11821517f},  {4795.66f, 0.08622251f},
    {6272.01f, 0.0590045f},   {8202.86f, 0.03777536f},  {10728.13f, 0.02303974f}, {14030.81f, 0.01334614f},
    {18350.22f, 0.00743848f}, {23999.37f, 0.00001552f},
}};

// Interpolates linearly in Hz and holds the end weights outside the table. For 136 Hz the points
// are 111.95 and 146.42, the fraction is 0.698 and the weight about 0.856.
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
    // With bands at 100, 200, 400 and 800 Hz the widths are 1, 3, 3 and 1 octaves: the second band
    // spans 50 to 400, the third 200 to 1600.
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
    // A lone band has no neighbour to measure a width against.
    if (frequencies.size() == 1)
        return k_max_shelf_q;
    // Widens the upper bands, which the bilinear transform squeezes.
    const float warp =
        band == 0 ? 1.0f : std::cos(std::numbers::pi_v<float> * frequencies[band - 1] / sample_rate);
    const float octaves = width_in_octaves(frequencies, band);
    // A shelf one octave wide gets 0.5 and one of half an octave is capped; a peak three octaves
    // wide gets 0.67, each before the warp. At 48000 Hz a lower neighbour at 12000 Hz makes the
    // squared warp 0.5, which halves the Q.
    return is_shelf(frequencies, band) ? std::min(warp * warp / (2.0f * octaves), k_max_shelf_q)
                                       : warp * warp / (0.5f * octaves);
}

zdsp_iir_filter_parameters_dtype type_of(std::span<const float> frequencies, std::size_t band) {
    if (!is_shelf(frequencies, band))
        return zdsp_iir_filter_parameters_dtype_peak;
    return band == 0 ? zdsp_iir_filter_parameters_dtype_lowshelf : zdsp_iir_filter_parameters_dtype_highshelf;
}

} // namespace

// Equal neighbours are refused too, since they could make a width of zero, by which `custom_q`
// would divide. An empty list passes and stands for the default bands.
bool are_band_frequencies(std::span<const float> frequencies) {
    return std::ranges::all_of(frequencies, [](float hz) { return hz > 0.0f && std::isfinite(hz); }) &&
           std::ranges::adjacent_find(frequencies, std::greater_equal()) == frequencies.end();
}

band_layout lay_out_bands(std::span<const float> custom_frequencies, std::int32_t sample_rate) {
    const bool is_custom = !custom_frequencies.empty();
    const std::span<const float> frequencies = is_custom ? custom_frequencies : k_default_frequencies;
    const auto rate = static_cast<float>(sample_rate);

    band_layout layout{.count = static_cast<std::int32_t>(frequencies.size())};
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
        const float default_q = is_shelf(frequencies, k) ? k_default_shelf_q : k_default_peak_q;
        // A disabled band keeps its place, so gains keep their index. At 8000 Hz the default bands
        // from 5744 Hz up are disabled, yet the count stays seven.
        layout.bands[k] = {.filter = {.type = type_of(frequencies, k),
                                      .fchz = frequencies[k],
                                      .gaindb = 0.0f,
                                      .q = is_custom ? custom_q(frequencies, k, rate) : default_q,
                                      .order = 2,
                                      .enabled = frequencies[k] < 0.5f * rate},
                           .weight = weight_at(frequencies[k])};
    }
    return layout;
}

} // namespace zdsp::eq
