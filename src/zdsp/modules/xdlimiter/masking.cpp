#include "zdsp/modules/xdlimiter/masking.h"

#include "support/Simd.h"

#include <functional>
#include <numeric>
#include <span>

using namespace zdsp::xdlimiter;
using zelvo::simd::Float4;

namespace {

constexpr band_values k_edges_hz{100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480,  1720,
                                 2000, 2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500};

/// The threshold of hearing, as an energy.
constexpr band_values k_quiet_thresholds{
    0.00285f,   4.558e-05f, 1.262e-05f, 6.911e-06f, 4.836e-06f, 3.658e-06f, 2.971e-06f, 2.519e-06f,
    2.172e-06f, 1.899e-06f, 1.636e-06f, 1.367e-06f, 1.095e-06f, 8.044e-07f, 5.446e-07f, 3.731e-07f,
    3.192e-07f, 4.584e-07f, 9.735e-07f, 1.538e-06f, 2.073e-06f, 3.87e-06f,  1.866e-05f, 0.002327f};

/// How far below a masker its threshold lies. For a tone this grows by one for each Bark.
constexpr float k_noise_index_db = 5.5f;
constexpr band_values k_tone_index_db{14.94f, 15.81f, 16.77f, 17.69f, 18.59f, 19.61f, 20.65f, 21.67f,
                                      22.74f, 23.74f, 24.78f, 25.81f, 26.76f, 27.72f, 28.64f, 29.52f,
                                      30.43f, 31.35f, 32.38f, 33.46f, 34.55f, 35.63f, 36.65f, 37.60f};
constexpr int k_tonality_steps = 64;
constexpr float k_tonality_scale = 1.3f;

/// Low bands have too few bins for flatness to tell, so their peaks are also compared with bins outside.
constexpr int k_narrow_bands = 15;
constexpr int k_peak_reach = 4;
constexpr float k_pure_tone_prominence_db = 30.0f;

constexpr float k_tiny = 2.23e-16f;
constexpr float k_fast_half_life_seconds = 0.005f;
constexpr float k_slow_half_life_seconds = 0.07f;
constexpr float k_slow_share = 0.6f;
constexpr float k_fast_share = 0.4f;

/// Schroeder's spreading function, less the values that would only breed subnormals.
float spreading_share(int source, int target) {
    const double bark = (k_tone_index_db[target] - k_tone_index_db[source]) * 64.0 / 63.0 + 0.474;
    const double share = std::pow(10.0, (15.81 + 7.5 * bark - 17.5 * std::sqrt(1.0 + bark * bark)) / 10.0);
    return share < 1e-30 ? 0.0f : static_cast<float>(share);
}

/// How far each bin of the narrow bands stands above those three and four bins away; 1 for a pure tone.
bin_values peak_prominences(const bin_values& magnitudes, int last_bin) {
    const int num_logs = std::min(last_bin + 1 + k_peak_reach, k_bins);
    bin_values logs;
    for (int k = 0; k < num_logs; ++k)
        logs[k] = std::log10(magnitudes[k] + k_tiny);

    bin_values prominences{};
    for (int k = k_peak_reach; k + k_peak_reach < num_logs; ++k) {
        const float surroundings_db = 5.0f * (logs[k - 4] + logs[k - 3] + logs[k + 3] + logs[k + 4]);
        prominences[k] = std::max(20.0f * logs[k] - surroundings_db, 0.0f) / k_pure_tone_prominence_db;
    }
    return prominences;
}

/// One less the ratio of the geometric to the arithmetic mean: 0 for a flat band.
float unevenness(std::span<const float> magnitudes) {
    // One logarithm serves as many magnitudes as a float can hold the product of.
    constexpr std::size_t k_run = 5;
    float log_sum = 0.0f;
    for (std::size_t start = 0; start < magnitudes.size(); start += k_run) {
        const auto run = magnitudes.subspan(start, std::min(k_run, magnitudes.size() - start));
        log_sum += std::log(std::accumulate(run.begin(), run.end(), 1.0f, std::multiplies()) + k_tiny);
    }
    const auto count = static_cast<int>(magnitudes.size());
    const float geometric_mean = std::exp(log_sum / static_cast<float>(count));
    return std::fmax(1.0f - geometric_mean / (zdsp_vec_mean(magnitudes.data(), count) + k_tiny), 0.0f);
}

/// The share of a band's energy that masks.
float masking_index(int band, float tonality) {
    const int step = std::max(nearest(std::min(1.0f, k_tonality_scale * tonality) * k_tonality_steps) - 1, 0);
    const float toward_tone = static_cast<float>(step) / (k_tonality_steps - 1);
    return zdsp_db_to_power(-(k_noise_index_db + toward_tone * (k_tone_index_db[band] - k_noise_index_db)));
}

/// Masking sets in at once and fades along two time constants.
float linger(zdsp_xdlimiter_masking& masking, int band, float level) {
    float& fast = masking.fast_levels[band];
    float& slow = masking.slow_levels[band];
    fast = level + masking.fast_retention * (fast - level);
    slow = level + masking.slow_retention * (slow - level);
    return std::max(k_slow_share * slow + k_fast_share * fast, level);
}

} // namespace

void zdsp_xdlimiter_masking_init(zdsp_xdlimiter_masking** handle, std::int8_t** running) {
    auto* masking = *handle = zdsp::place_record<zdsp_xdlimiter_masking>(running);
    for (int source = 0; source < k_max_bands; ++source)
        for (int target = 0; target < k_max_bands; ++target)
            masking->spreading[source][target] = spreading_share(source, target);
}

void zdsp_xdlimiter_masking_prepare(zdsp_xdlimiter_masking* masking, std::int32_t rate) {
    const auto rate_hz = static_cast<float>(rate);
    masking->num_bands =
        static_cast<std::int32_t>(std::ranges::upper_bound(k_edges_hz, rate_hz / 2.0f) - k_edges_hz.begin());
    for (int band = 0; band < k_max_bands; ++band)
        masking->edge_bins[band] = nearest(k_edges_hz[band] * k_fft_size / rate_hz);
    // A step counts as a whole frame although it is a hop: stored tunings depend on this.
    masking->fast_retention = std::pow(0.5f, k_fft_size / (rate_hz * k_fast_half_life_seconds));
    masking->slow_retention = std::pow(0.5f, k_fft_size / (rate_hz * k_slow_half_life_seconds));
}

void zdsp_xdlimiter_masking_reset(zdsp_xdlimiter_masking* masking) {
    masking->fast_levels = masking->slow_levels = {};
}

void zdsp_xdlimiter_masking_analyse(zdsp_xdlimiter_masking* masking, const zdsp_complex* spectrum,
                                    float* thresholds_db, float* energies) {
    bin_values magnitudes;
    zdsp_vec_complex_magnitude(parts_of(spectrum), magnitudes.data(), k_bins);
    const bin_values prominences = peak_prominences(magnitudes, masking->edge_bins[k_narrow_bands - 1]);

    band_values masked = k_quiet_thresholds;
    for (int band = 0; band < masking->num_bands; ++band) {
        const auto [first, count] = bins_of_band(masking->edge_bins.data(), band);
        energies[band] =
            zelvo::simd::dot(&magnitudes[first], &magnitudes[first], count) / static_cast<float>(count);

        float tonality = unevenness(std::span(magnitudes).subspan(first, count));
        if (band < k_narrow_bands)
            tonality = std::max(tonality, zdsp_vec_max(&prominences[first], count));
        const float masker = masking_index(band, tonality) * energies[band];
        zelvo::simd::transform([masker](Float4 sum, Float4 share) { return sum + masker * share; },
                               masked.data(), k_max_bands, masked.data(), masking->spreading[band].data());
    }
    for (int band = 0; band < masking->num_bands; ++band)
        thresholds_db[band] = 20.0f * std::log10(linger(*masking, band, std::sqrt(masked[band])));
}

const std::int32_t* zdsp_xdlimiter_masking_edges(const zdsp_xdlimiter_masking* masking) {
    return masking->edge_bins.data();
}

std::int32_t zdsp_xdlimiter_masking_band_count(const zdsp_xdlimiter_masking* masking) {
    return masking->num_bands;
}
