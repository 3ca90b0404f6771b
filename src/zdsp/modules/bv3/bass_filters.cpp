/*
 * Supplies the decimation stage as a constant table and computes the two bass filters for a given
 * sample rate. Both bass filters come from one windowed-sinc design at the decimated rate, so they
 * share length and delay and can be summed in step.
 */
#include "zdsp/modules/bv3/bass_filters.h"

#include "support/WindowedSinc.h"

namespace zdsp::bv3 {
namespace {

constexpr double k_split_hz = 90.0;
constexpr double k_bass_top_hz = 135.0;
constexpr double k_kaiser_beta = 1.51;

// After the leading zero, the other 27 taps are symmetric about the peak at index 14.
constexpr std::array<float, k_decimation_taps> k_decimation_coefficients{
    0.0f,          0.00013242793f, 0.00074138539f, 0.0021065918f, 0.0048455247f, 0.0094875721f,
    0.016537108f,  0.026222471f,   0.038383551f,   0.052364390f,  0.067028187f,  0.080880590f,
    0.092301413f,  0.099833488f,   0.10246493f,    0.099833488f,  0.092301413f,  0.080880590f,
    0.067028187f,  0.052364390f,   0.038383551f,   0.026222471f,  0.016537108f,  0.0094875721f,
    0.0048455247f, 0.0021065918f,  0.00074138539f, 0.00013242793f};

bass_band_taps band_pass(double low_hz, double high_hz, std::int32_t sample_rate) {
    // The filters run after decimation, at 12000 or 11025 Hz, so cutoffs are taken relative to
    // that rate: 90 Hz at 12000 Hz is 0.0075.
    const double low_rate = (sample_rate == 44100 ? 44100.0 : 48000.0) / k_bass_decimation;
    bass_band_taps taps{};
    for (int time = 0; time <= k_bass_band_latency; ++time) {
        // The difference of two low-passes leaves the band between their cutoffs.
        const double ideal =
            zelvo::idealLowPass(high_hz / low_rate, time) - zelvo::idealLowPass(low_hz / low_rate, time);
        const double window =
            zelvo::kaiserWindow(static_cast<double>(time) / k_bass_band_latency, k_kaiser_beta);
        // Writing each value on both sides of the centre makes the taps exactly symmetric, which
        // gives linear phase and a delay of 128 samples. At time 0 both targets are the centre
        // tap.
        taps[k_bass_band_latency - time] = taps[k_bass_band_latency + time] =
            static_cast<float>(ideal * window);
    }
    return taps;
}

} // namespace

// The header's `extern` declaration gives this constant external linkage; a `constexpr` alone
// would stay local to its source file.
constexpr zdsp_multirate_stage k_decimation_stage{.factor = k_bass_decimation,
                                                  .num_taps = k_decimation_taps,
                                                  .delay = 13,
                                                  .coefficients = k_decimation_coefficients.data()};

bass_band_taps low_bass_taps(std::int32_t sample_rate) {
    return band_pass(0.0, k_split_hz, sample_rate);
}

// Starts at the cutoff where the low band ends, under the same window, so the two sets of taps add
// up to a single filter reaching to 135 Hz, apart from rounding.
bass_band_taps upper_bass_taps(std::int32_t sample_rate) {
    return band_pass(k_split_hz, k_bass_top_hz, sample_rate);
}

} // namespace zdsp::bv3
