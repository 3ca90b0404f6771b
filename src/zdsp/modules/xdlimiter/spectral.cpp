/*
 * Works on one channel's spectrum at a time, in two independent steps that both end in one real
 * gain per bin. The first measures the clipping distortion per critical band, turns its excess
 * over the masking into gains, and adds the scaled distortion to the signal. The second compares
 * magnitudes bin by bin and lowers the signal. Both pass their gains through the same smoother, so
 * prepare must have set its rate and the band edges first.
 */
#include "zdsp/modules/xdlimiter/spectral.h"

#include "support/Simd.h"

using namespace zdsp::xdlimiter;
using namespace zelvo::simd;

namespace {

/// The offsets fall from the low to the high one between these bands.
constexpr int k_ramp_start_band = 1;
constexpr int k_ramp_end_band = 9;
/// Audible distortion is lowered by a little more than its excess, since smoothing fills the dips in.
constexpr float k_overcorrection = 1.1f;
// Keeps the division defined for a silent bin, whose gain becomes 0 and is then raised to the
// lowest gain.
constexpr float k_least_magnitude = 1e-10f;

/// The attenuation in dB that brings each band of the distortion down to what may be heard.
bin_values hiding_gains_db(const zdsp_xdlimiter_spectral& shaper, const float* distortion,
                           const float* masking_db) {
    bin_values gains_db;
    for (int band = 0; band < shaper.num_bands; ++band) {
        const auto [first, count] = bins_of_band(shaper.edge_bins, band);
        const float* parts = distortion + 2 * first;
        // The dot product over interleaved parts sums the squares of real and imaginary values, so
        // this is the mean power per bin. At -20 dB, with masking at -40 and an offset of 6, the
        // excess is 14 and the gain -14 dB.
        const float level_db = zdsp_power_to_db(dot(parts, parts, 2 * count) / static_cast<float>(count));
        const bool is_top_band = band == shaper.num_bands - 1;
        // The top band also covers the bins above its last edge, which would otherwise keep unset
        // gains.
        std::fill_n(&gains_db[first], is_top_band ? k_bins - first : count,
                    -std::max(level_db - (shaper.offsets_db[band] + masking_db[band]), 0.0f));
    }
    return gains_db;
}

void apply_gains(const float* spectrum, const bin_values& gains, float* output) {
    int k = 0;
    for (; k + kLanes <= k_bins; k += kLanes) {
        // Each gain is doubled to match a complex value: g0 to g3 become g0 g0 g1 g1 and g2 g2 g3
        // g3. The scalar loop below takes the bins left over.
        const Float4 four = load(&gains[k]);
        store(output + 2 * k, load(spectrum + 2 * k) * shuffle<0, 0, 1, 1>(four, four));
        store(output + 2 * k + kLanes, load(spectrum + 2 * k + kLanes) * shuffle<2, 2, 3, 3>(four, four));
    }
    for (; k < k_bins; ++k)
        zdsp_vec_scale(spectrum + 2 * k, gains[k], output + 2 * k, 2);
}

} // namespace

std::uint32_t zdsp_xdlimiter_spectral_get_memory_size() {
    return zdsp::record_size<zdsp_xdlimiter_spectral>() + zdsp::record_size<zdsp_xdlimiter_bin_smoother>();
}

void zdsp_xdlimiter_spectral_init(zdsp_xdlimiter_spectral** handle, std::int8_t** running) {
    const zdsp_xdlimiter_spectral_settings defaults;
    auto* shaper = *handle = zdsp::place_record<zdsp_xdlimiter_spectral>(running);
    // The smoother has to be placed before the defaults are set, since setting them writes to it
    // too.
    zdsp_xdlimiter_bin_smoother_init(&shaper->smoother, running);
    zdsp_xdlimiter_spectral_set(shaper, &defaults);
}

void zdsp_xdlimiter_spectral_set(zdsp_xdlimiter_spectral* shaper,
                                 const zdsp_xdlimiter_spectral_settings* settings) {
    shaper->settings = *settings;
    shaper->lowest_gain = zdsp_db_to_gain(-settings->limit_db);
    zdsp_xdlimiter_bin_smoother_set(shaper->smoother, &settings->smoother);
    for (int band = 0; band < k_max_bands; ++band) {
        // With the default offsets, bands 0 and 1 get 6 dB, band 5 is halfway at 3 dB, and bands
        // from 9 up get 0 dB.
        const float progress =
            static_cast<float>(band - k_ramp_start_band) / (k_ramp_end_band - k_ramp_start_band);
        shaper->offsets_db[band] =
            std::lerp(settings->low_offset_db, settings->high_offset_db, std::clamp(progress, 0.0f, 1.0f));
    }
}

void zdsp_xdlimiter_spectral_prepare(zdsp_xdlimiter_spectral* shaper, std::int32_t rate,
                                     std::int32_t num_bands, const std::int32_t* edge_bins) {
    shaper->num_bands = num_bands;
    shaper->edge_bins = edge_bins;
    zdsp_xdlimiter_bin_smoother_prepare(shaper->smoother, rate);
}

void zdsp_xdlimiter_spectral_readd(const zdsp_xdlimiter_spectral* shaper, zdsp_complex* signal,
                                   zdsp_complex* distortion, const float* masking_db, float transient) {
    if (!shaper->settings.readd_distortion)
        return;
    // In this form, the tail of a decaying transient value rounds to exactly 0.
    const float share = 1.0f - std::max(1.0f - transient / shaper->settings.transient_scale, 0.0f);
    // With a scale of 0.25, a transient of 0.1 gives a share of 0.4. The distortion buffer is left
    // holding what was added, so a share of 0 clears it.
    if (share == 0.0f) {
        std::fill_n(distortion, k_bins, zdsp_complex{});
        return;
    }
    bin_values gains = hiding_gains_db(*shaper, parts_of(distortion), masking_db);
    zdsp_xdlimiter_bin_smoother_smooth(shaper->smoother, gains.data(), k_bins - 1);
    // The gains stay in dB until they are smoothed. A smoothed -10 dB is applied as -11 dB, and
    // the share then scales it linearly.
    for (float& gain : gains)
        gain = zdsp_db_to_gain(k_overcorrection * gain) * share;
    apply_gains(parts_of(distortion), gains, parts_of(distortion));
    zdsp_vec_add(parts_of(signal), parts_of(distortion), parts_of(signal), 2 * k_bins);
}

void zdsp_xdlimiter_spectral_limit(const zdsp_xdlimiter_spectral* shaper, const zdsp_complex* signal,
                                   const zdsp_complex* clipped, zdsp_complex* output) {
    if (!shaper->settings.limit_magnitudes) {
        zdsp_vec_copy(parts_of(signal), parts_of(output), 2 * k_bins);
        return;
    }
    // Only the bins below the cutoff are computed here. The gains are applied to all bins, so the
    // smoother's shape step has to supply the rest.
    const int num_limited = zdsp_xdlimiter_bin_smoother_cutoff_bin(shaper->smoother);
    bin_values magnitudes;
    bin_values gains;
    zdsp_vec_complex_magnitude(parts_of(signal), magnitudes.data(), num_limited);
    zdsp_vec_complex_magnitude(parts_of(clipped), gains.data(), num_limited);
    // The gains buffer comes in holding the clipped magnitudes. A signal of 2 against a clipped
    // 1.5 gives 0.75, and a louder clipped bin gives about 1, so no bin is raised.
    const auto gain_toward = [lowest = Float4(shaper->lowest_gain)](Float4 target, Float4 magnitude) {
        return xsimd::max(divide(xsimd::min(target, magnitude), magnitude + k_least_magnitude), lowest);
    };
    transform(gain_toward, gains.data(), num_limited, gains.data(), magnitudes.data());
    zdsp_xdlimiter_bin_smoother_shape(shaper->smoother, gains.data());
    apply_gains(parts_of(signal), gains, parts_of(output));
}
