/*
 * Turns the decibel gains of processing stages into linear band gains and applies gains to complex
 * spectra. The first functions multiply into a running gain per band and scale the measured
 * energies to match, while the limiter evens out reductions between bands. The last two write to
 * the bins in place, one for the flat part of a band and one for the slope to the next, and both
 * mix in the dry signal through the gain itself.
 */
#include "zdsp/modules/bv3/band_gains.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float blend_with_dry(float gain, float dry_wet) {
    // A gain of 0.5 at a `dry_wet` of 0.5 gives 0.5 + 0.25 = 0.75; at 0 the result is 1 whatever
    // the gain.
    return (1.0f - dry_wet) + gain * dry_wet;
}

} // namespace

void zdsp_bv3_apply_common_gain(float gain_db, float* band_gain, float* band_energy,
                                std::int32_t num_channels, std::int32_t num_bands) {
    const float gain = zdsp_db_to_gain(gain_db);
    zdsp_vec_scale(band_gain, gain, band_gain, num_bands);
    // Energy goes with the square of amplitude: a gain of 0.1 leaves 0.01 of the energy.
    zdsp_vec_scale(band_energy, gain * gain, band_energy, num_channels * num_bands);
}

void zdsp_bv3_apply_band_gains(const float* gains_db, float* band_gain, float* band_energy,
                               std::int32_t num_channels, std::int32_t num_bands) {
    for (std::int32_t b = 0; b < num_bands; ++b) {
        const float gain = zdsp_db_to_gain(gains_db[b]);
        band_gain[b] *= gain;
        for (std::int32_t c = 0; c < num_channels; ++c)
            band_energy[c * num_bands + b] *= gain * gain;
    }
}

// The upward pass bounds each band by the one below, the downward pass by the one above. With a
// `diffmax_db` of 6 throughout, 20, 20, 0 passes the first loop unchanged and becomes 12, 6, 0 in
// the second. The downward pass does not undo the upward one as long as no `diffmax_db` is
// negative.
void zdsp_bv3_limit_band_differences(float* reductions_db, const float* diffmax_db, std::int32_t num_bands) {
    for (std::int32_t b = 1; b < num_bands; ++b)
        reductions_db[b] = std::min(reductions_db[b], reductions_db[b - 1] + diffmax_db[b]);
    for (std::int32_t b = num_bands - 2; b >= 0; --b)
        reductions_db[b] = std::min(reductions_db[b], reductions_db[b + 1] + diffmax_db[b]);
}

void zdsp_bv3_apply_band_gain(zdsp_complex* const* spectra, std::int32_t num_channels, std::int32_t from,
                              std::int32_t to, float gain, float dry_wet) {
    if (from >= to)
        return;
    for (std::int32_t c = 0; c < num_channels; ++c) {
        auto* parts = reinterpret_cast<float*>(spectra[c] + from);
        // Each bin is a real and an imaginary float, hence twice the number of bins.
        zdsp_vec_scale(parts, blend_with_dry(gain, dry_wet), parts, 2 * (to - from));
    }
}

void zdsp_bv3_apply_transition(zdsp_complex* const* spectra, std::int32_t num_channels, std::int32_t from,
                               std::int32_t to, float gain_from, float gain_to, float dry_wet) {
    for (std::int32_t bin = from; bin < to; ++bin) {
        // Never reaches 1: from bin 10 to 14 it takes 0, 0.25, 0.5 and 0.75. An empty range skips
        // the loop, and with it a division by zero.
        const float progress = static_cast<float>(bin - from) / static_cast<float>(to - from);
        const float rise = 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * progress);
        const float gain = blend_with_dry(gain_from + (gain_to - gain_from) * rise, dry_wet);
        for (std::int32_t c = 0; c < num_channels; ++c)
            spectra[c][bin] *= gain;
    }
}
