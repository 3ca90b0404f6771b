/*
 * Turns a cutoff and a width into one smoothing coefficient per bin, and applies these to gain
 * curves. Settings and rate may arrive in either order, because each recomputes what depends on
 * both. Shaping needs the cutoff bin, so a rate above 0 must be set before it.
 */
#include "zdsp/modules/xdlimiter/bin_smoother.h"

using namespace zdsp::xdlimiter;

namespace {

constexpr int k_last_bin = k_bins - 1;
/// The transition starts this far below the cutoff.
constexpr int k_lead_bins = 2;
/// The most of the previous bin's value that a bin takes over.
constexpr float k_deepest_smoothing = 0.97f;
/// How fast the smoothing deepens from bin to bin, at a width of one octave.
constexpr float k_deepening = 1.1f * (k_fft_size / 8192.0f) * 36.0f * 6.0f / k_last_bin;

void update(zdsp_xdlimiter_bin_smoother& smoother) {
    if (smoother.rate > 0) {
        const float cutoff_bin = smoother.settings.cutoff_hz * k_fft_size / static_cast<float>(smoother.rate);
        // At 24 kHz a cutoff of 4000 Hz is bin 85.3, so 85, and the transition ends at 170. The
        // lower clamp keeps the mean and the fill in `shape` inside the array.
        smoother.cutoff_bin = std::clamp(nearest(cutoff_bin), k_lead_bins, k_last_bin);
        smoother.end_bin = std::min(2 * smoother.cutoff_bin, k_last_bin);
    }
    for (int k = 0; k < k_bins; ++k) {
        const float depth =
            1.0f - std::exp(-k_deepening * smoother.settings.width_octaves * static_cast<float>(k));
        // Bin 0 gets 1, which is no smoothing; from there the coefficient falls towards 0.03.
        smoother.coefficients[k] = 1.0f - k_deepest_smoothing * depth;
    }
}

} // namespace

void zdsp_xdlimiter_bin_smoother_init(zdsp_xdlimiter_bin_smoother** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_xdlimiter_bin_smoother>(running);
}

void zdsp_xdlimiter_bin_smoother_set(zdsp_xdlimiter_bin_smoother* smoother,
                                     const zdsp_xdlimiter_bin_smoother_settings* settings) {
    smoother->settings = *settings;
    update(*smoother);
}

void zdsp_xdlimiter_bin_smoother_prepare(zdsp_xdlimiter_bin_smoother* smoother, std::int32_t rate) {
    smoother->rate = rate;
    update(*smoother);
}

std::int32_t zdsp_xdlimiter_bin_smoother_cutoff_bin(const zdsp_xdlimiter_bin_smoother* smoother) {
    return smoother->cutoff_bin;
}

void zdsp_xdlimiter_bin_smoother_smooth(const zdsp_xdlimiter_bin_smoother* smoother, float* values,
                                        std::int32_t last_bin) {
    float running = values[0];
    const auto visit = [&](int k) {
        const float coefficient = smoother->coefficients[k];
        values[k] = running = coefficient * values[k] + (1.0f - coefficient) * running;
    };
    for (int k = 1; k <= last_bin; ++k)
        visit(k);
    // `running` still holds the new value of `last_bin`, so the way back starts one bin lower. It
    // counters the shift that the way up causes.
    for (int k = last_bin - 1; k >= 1; --k)
        visit(k);
}

void zdsp_xdlimiter_bin_smoother_shape(const zdsp_xdlimiter_bin_smoother* smoother, float* gains) {
    // Taken before the fill, which overwrites the last bins averaged here. A mean of 0.5 with a
    // mix of 0.5 fills in 0.75.
    const float mean = zdsp_vec_mean(gains + 1, smoother->cutoff_bin - 1);
    std::fill(gains + smoother->cutoff_bin - k_lead_bins, gains + k_bins,
              1.0f + (mean - 1.0f) * smoother->settings.mix);
    zdsp_xdlimiter_bin_smoother_smooth(smoother, gains, smoother->end_bin);
}
