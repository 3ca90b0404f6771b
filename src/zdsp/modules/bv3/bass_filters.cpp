#include "zdsp/modules/bv3/bass_filters.h"

#include <cmath>
#include <numbers>

namespace zdsp::bv3 {
namespace {

constexpr double k_split_hz = 90.0;
constexpr double k_top_hz = 135.0;
constexpr double k_kaiser_beta = 1.51;

constexpr std::array<float, k_decimation_taps> k_decimation_coefficients{
    0.0F,          0.00013242793F, 0.00074138539F, 0.0021065918F, 0.0048455247F, 0.0094875721F,
    0.016537108F,  0.026222471F,   0.038383551F,   0.052364390F,  0.067028187F,  0.080880590F,
    0.092301413F,  0.099833488F,   0.10246493F,    0.099833488F,  0.092301413F,  0.080880590F,
    0.067028187F,  0.052364390F,   0.038383551F,   0.026222471F,  0.016537108F,  0.0094875721F,
    0.0048455247F, 0.0021065918F,  0.00074138539F, 0.00013242793F};

/// The modified Bessel function I0 by its series, exact in double for arguments up to the window's beta.
double bessel_i0(double x) {
    constexpr int k_terms = 12;
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < k_terms; ++k) {
        term *= 0.25 * x * x / (k * k);
        sum += term;
    }
    return sum;
}

/// `position` runs from -1 to 1.
double kaiser_window(double position) {
    return bessel_i0(k_kaiser_beta * std::sqrt(1.0 - position * position)) / bessel_i0(k_kaiser_beta);
}

/// `cutoff` is a fraction of the rate.
double ideal_lowpass(double cutoff, int time) {
    const double phase = std::numbers::pi * time;
    return time == 0 ? 2.0 * cutoff : std::sin(2.0 * cutoff * phase) / phase;
}

bass_band_taps band_pass(double low_hz, double high_hz, std::int32_t sample_rate) {
    const double low_rate = (sample_rate == 44100 ? 44100.0 : 48000.0) / k_bass_decimation;
    bass_band_taps taps{};
    for (int time = 0; time <= k_bass_band_latency; ++time) {
        const double ideal = ideal_lowpass(high_hz / low_rate, time) - ideal_lowpass(low_hz / low_rate, time);
        const double window = kaiser_window(static_cast<double>(time) / k_bass_band_latency);
        taps[k_bass_band_latency - time] = taps[k_bass_band_latency + time] =
            static_cast<float>(ideal * window);
    }
    return taps;
}

} // namespace

constexpr zdsp_multirate_stage k_decimation_stage{.factor = k_bass_decimation,
                                                  .num_taps = k_decimation_taps,
                                                  .delay = 13,
                                                  .coefficients = k_decimation_coefficients.data()};

bass_band_taps low_bass_taps(std::int32_t sample_rate) {
    return band_pass(0.0, k_split_hz, sample_rate);
}

bass_band_taps upper_bass_taps(std::int32_t sample_rate) {
    return band_pass(k_split_hz, k_top_hz, sample_rate);
}

} // namespace zdsp::bv3
