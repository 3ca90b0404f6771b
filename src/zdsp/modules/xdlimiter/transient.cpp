/*
 * Compares each band's energy with its running mean, counts the bands that jump, and turns the
 * share of them into one value. That value goes through an S-curve, an optional hold and a release
 * that slows only its fall. The means, the hold and the last output carry over between hops, so
 * process must run exactly once per hop. The smoothing coefficients come from the settings and the
 * hop rate together, and are redone when either changes.
 */
#include "zdsp/modules/xdlimiter/transient.h"

#include "zdsp/core/time_constants.h"

using namespace zdsp::xdlimiter;

namespace {

constexpr float k_least_mean_energy = 1e-7f;
constexpr int k_hold_hops = 4;
/// A second count leaves out the bass. It starts at band 3 but is taken as a share of four bands fewer;
/// stored tunings depend on this.
constexpr int k_first_upper_band = 3;
constexpr int k_uncounted_bands = 4;

void fill_between(band_values& values, int count, float first, float last) {
    // Divides by one less than the count, so at least two bands are needed.
    zdsp_ramp_fill(values.data(), count, first, (last - first) / static_cast<float>(count - 1));
}

void update_smoothing(zdsp_xdlimiter_transient& detector) {
    // Init applies the defaults before any rate is known. Prepare comes back here once there is
    // one.
    if (detector.hop_rate <= 0.0f)
        return;
    const zdsp_xdlimiter_transient_settings& settings = detector.settings;
    detector.output_release = zdsp::smoothing_coefficient(settings.output_ms, detector.hop_rate);
    fill_between(detector.smoothing, detector.num_bands,
                 zdsp::smoothing_coefficient(settings.first_band_ms, detector.hop_rate),
                 zdsp::smoothing_coefficient(settings.last_band_ms, detector.hop_rate));
}

/// The share of the bands that jumped, played down below a half and ignored up to a quarter.
float breadth(int jumped, int num_bands) {
    const float share = static_cast<float>(jumped) / static_cast<float>(num_bands);
    // Of 20 bands, 12 jumping give 0.6, 8 give 0.32 and 5 give 0. Both formulas give 0.5 at one
    // half, so there is no step between them.
    if (2 * jumped > num_bands)
        return share;
    return 4 * jumped > num_bands ? 2.0f * share * share : 0.0f;
}

float next_breadth(zdsp_xdlimiter_transient& detector, const float* energies) {
    int jumped = 0;
    int upper_jumped = 0;
    for (int band = 0; band < detector.num_bands; ++band) {
        float& mean = detector.mean_energies[band];
        // The mean takes in the new energy before the comparison, which dampens the rise. With a
        // smoothing of 0.25 and a mean of 1, an energy of 2 moves the mean to 1.25 and counts as a
        // rise of 1.6, not 2.
        mean = (1.0f - detector.smoothing[band]) * mean + detector.smoothing[band] * energies[band];
        const float rise = std::max(energies[band] / (mean + k_least_mean_energy), 1.0f);
        if (rise > detector.thresholds[band] && energies[band] > detector.energy_floor) {
            ++jumped;
            upper_jumped += band >= k_first_upper_band ? 1 : 0;
        }
    }
    // The upper share can slightly exceed 1: with 20 bands, 17 may jump against a divisor of 16.
    // The clamp in sharpen absorbs this.
    return std::max(breadth(jumped, detector.num_bands),
                    breadth(upper_jumped, detector.num_bands - k_uncounted_bands));
}

/// An S-curve through (0.5, 0.5) that reaches 0 and 1 a little early.
float sharpen(float share) {
    // The clamp makes shares up to 1/12 give 0 and those from 11/12 give 1. A share of 0.6 gives
    // about 0.68.
    const float centred = std::clamp(2.4f * share - 1.2f, -1.0f, 1.0f);
    return (centred * (1.5f - 0.5f * centred * centred) + 1.0f) * 0.5f;
}

float hold(zdsp_xdlimiter_transient& detector, float value) {
    if (value > detector.output) {
        detector.held = value;
        detector.hold_left = k_hold_hops;
        return value;
    }
    // Counting down before the test turns 4 into 3, 2 and 1, which return the held value, and then
    // 0, which lets the new value through.
    detector.hold_left = std::max(detector.hold_left - 1, 0);
    return detector.hold_left > 0 ? detector.held : value;
}

} // namespace

void zdsp_xdlimiter_transient_init(zdsp_xdlimiter_transient** handle, std::int8_t** running) {
    const zdsp_xdlimiter_transient_settings defaults;
    *handle = zdsp::place_record<zdsp_xdlimiter_transient>(running);
    zdsp_xdlimiter_transient_set(*handle, &defaults);
}

void zdsp_xdlimiter_transient_set(zdsp_xdlimiter_transient* detector,
                                  const zdsp_xdlimiter_transient_settings* settings) {
    detector->settings = *settings;
    detector->energy_floor = zdsp_db_to_gain(settings->floor_db);
    fill_between(detector->thresholds, detector->num_bands, settings->first_threshold,
                 settings->last_threshold);
    update_smoothing(*detector);
}

void zdsp_xdlimiter_transient_prepare(zdsp_xdlimiter_transient* detector, std::int32_t rate,
                                      std::int32_t num_bands) {
    detector->hop_rate = static_cast<float>(rate) / k_hop;
    detector->num_bands = num_bands;
    update_smoothing(*detector);
}

void zdsp_xdlimiter_transient_reset(zdsp_xdlimiter_transient* detector) {
    detector->mean_energies = {};
    detector->held = detector->output = 0.0f;
    detector->hold_left = 0;
}

float zdsp_xdlimiter_transient_process(zdsp_xdlimiter_transient* detector, const float* energies) {
    float value = sharpen(next_breadth(*detector, energies));
    if (detector->settings.hold)
        value = hold(*detector, value);
    const float release = detector->output_release;
    // Taking the larger one makes the output rise at once. From 1 with a new value of 0 and a
    // release of 0.2, it falls to 0.8.
    detector->output = std::max((1.0f - release) * detector->output + release * value, value);
    return std::min(detector->output, 1.0f);
}
