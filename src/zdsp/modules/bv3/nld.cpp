/*
 * Turns a block of bass into harmonics whose mix is independent of loudness, by dividing it by its
 * envelope, shaping it through a table and multiplying the envelope back. Settings are kept in
 * milliseconds and dB; the setters convert them at once into detector coefficients, delay lengths,
 * weights and tables, so processing only reads finished results. Times depend on the sample rate,
 * so `zdsp_nld_prepare` converts them again and ends in a reset. The harmonic curve calls back
 * into the device for its polynomial, which reads `weights` and `oddeven`; whoever changes those
 * must have the curve rebuilt.
 */
#include "zdsp/modules/bv3/nld.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/truncate.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/bv3/single_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

// Adding 0.5 before truncating rounds a time that is not negative to the nearest sample: 2.03 ms
// at 12000 Hz is 24.36, then 24.86, so 24. Before preparation the rate is 0 and every finite time
// gives 0 samples.
std::int32_t to_samples(const zdsp_nld& nld, float time_ms) {
    return zdsp::truncate_to<std::int32_t>(time_ms / 1000.0f * static_cast<float>(nld.sample_rate) + 0.5f);
}

void set_hold(zdsp_nld& nld, float hold_ms) {
    // The time itself is kept, so that a later change of rate can convert it again.
    nld.hold_ms = hold_ms;
    nld.detector.set_hold(to_samples(nld, hold_ms));
}

void set_lookahead(zdsp_nld& nld, float lookahead_ms) {
    // With 0 as the first argument of `std::max`, NaN becomes 0 as well.
    nld.lookahead_ms = std::min(std::max(0.0f, lookahead_ms), zdsp_nld::k_max_lookahead_ms);
    // The line was carved for 600 samples, so the count needs a cap of its own: 50 ms at 48000 Hz
    // would be 2400 samples and is held to 600.
    zdsp_delay_set_delay(nld.lookahead,
                         std::min(to_samples(nld, nld.lookahead_ms), zdsp_nld::k_max_lookahead_samples));
}

/// Rebuilds each curve at most once, and only if it changes.
void set_curves(zdsp_nld& nld, const zdsp_nld_parameters& given) {
    const zdsp_shaper_curve_settings harmonic_limit{
        .limit_db = given.soft_limit, .softness = given.softness, .gain_db = given.gain};
    if (given.slope != nld.slope || given.range != nld.range || given.oddeven != nld.oddeven) {
        nld.slope = given.slope;
        nld.range = given.range;
        nld.oddeven = given.oddeven;
        // The settings are written directly rather than through configure, because the update
        // below rebuilds the curve anyway and takes in the weights and the limit in one go.
        nld.harmonic_curve->settings = harmonic_limit;
        zdsp_nld_update_harmonics(&nld);
    } else {
        // The weights and the balance are as before, so the curve is rebuilt only if its limit,
        // softness or gain differs.
        zdsp_shaper_curve_configure(nld.harmonic_curve, harmonic_limit);
    }
    zdsp_shaper_curve_configure(
        nld.clip_curve,
        {.enabled = given.clip_enable, .limit_db = given.clip_soft_limit, .softness = given.softness});
}

} // namespace

zdsp_nld* zdsp::bv3::carve_nld(memory_carver& carver, const nld_design& design) {
    auto* nld = carver.take<zdsp_nld>();
    auto* lookahead = carve_delay(carver, zdsp_nld::k_max_lookahead_samples);
    auto* harmonic_curve = carve_shaper_curve(carver, zdsp_nld_harmonic_polynomial, nld);
    auto* clip_curve = carve_shaper_curve(carver, nullptr, nullptr);
    auto* highpass =
        carve_single_filter(carver, butterworth_highpass(design.highpass_hz, design.highpass_order));
    if (carver.placing()) {
        *nld = {.ballistics = design.ballistics,
                .hold_ms = design.hold_ms,
                .lookahead = lookahead,
                .harmonic_curve = harmonic_curve,
                .clip_curve = clip_curve,
                .highpass = highpass};
        // The rate is still 0 here, so this stores the clamped time and sets a delay of 0 samples;
        // `zdsp_nld_prepare` sets the real one.
        set_lookahead(*nld, design.lookahead_ms);
    }
    return nld;
}

std::uint32_t zdsp_nld_get_memory_size() {
    return zdsp::measure(zdsp::bv3::carve_nld, zdsp::bv3::nld_design{});
}

void zdsp_nld_init(zdsp_nld** handle, float hp_fc_hz, std::int32_t hp_order, float attack_ms,
                   float release_ms, float hold_ms, float ls_rel_shape, float lookahead_ms,
                   std::int8_t** running) {
    const zdsp::bv3::nld_design design{
        hp_fc_hz, hp_order, {attack_ms, release_ms, ls_rel_shape}, hold_ms, lookahead_ms};
    *handle = zdsp::place(running, zdsp::bv3::carve_nld, design);
}

void zdsp_nld_prepare(zdsp_nld* nld, std::int32_t sample_rate) {
    // The rate has to be stored first, since the hold, the lookahead and the detector's tuning all
    // read it from the device.
    nld->sample_rate = sample_rate;
    set_hold(*nld, nld->hold_ms);
    set_lookahead(*nld, nld->lookahead_ms);
    zdsp_iir_bank_prepare(nld->highpass, 1, sample_rate);
    zdsp_nld_reset(nld);
}

void zdsp_nld_reset(zdsp_nld* nld) {
    nld->detector.reset();
    // The detector must be tuned after its reset, so the order of these two calls matters.
    zdsp_nld_update_coefficients(nld);
    zdsp_delay_clear(nld->lookahead);
    zdsp_iir_bank_reset(nld->highpass);
}

void zdsp_nld_set_parameters(zdsp_nld* nld, const zdsp_nld_parameters* parameters) {
    nld->harmonics_enable = parameters->harmonics_enable;
    nld->ballistics.attack_ms = parameters->attack_ms;
    nld->ballistics.release_ms = parameters->release_ms;
    // One retune covers both times changed above; the release shape in use stays in force.
    zdsp_nld_update_coefficients(nld);
    set_hold(*nld, parameters->hold_ms);
    set_lookahead(*nld, parameters->lookahead_time_ms);
    set_curves(*nld, *parameters);
}

void zdsp_nld_get_parameters(const zdsp_nld* nld, zdsp_nld_parameters* parameters) {
    *parameters = {.harmonics_enable = nld->harmonics_enable,
                   .slope = nld->slope,
                   .range = nld->range,
                   .oddeven = nld->oddeven,
                   .soft_limit = zdsp_shaper_curve_get_limit_db(nld->harmonic_curve),
                   .gain = zdsp_shaper_curve_get_gain_db(nld->harmonic_curve),
                   .softness = zdsp_shaper_curve_get_softness(nld->harmonic_curve),
                   .clip_enable = zdsp_shaper_curve_get_enabled(nld->clip_curve),
                   .clip_soft_limit = zdsp_shaper_curve_get_limit_db(nld->clip_curve),
                   .clip_softness = zdsp_shaper_curve_get_softness(nld->clip_curve),
                   .attack_ms = nld->ballistics.attack_ms,
                   .release_ms = nld->ballistics.release_ms,
                   .hold_ms = nld->hold_ms,
                   .lookahead_time_ms = nld->lookahead_ms,
                   .ls_rel_shape = nld->ballistics.release_shape};
}

void zdsp_nld_set_float_param(zdsp_nld* nld, zdsp_param_address address, float value) {
    // Only plain addresses belong to this device, so an index other than 0 is dropped before the
    // id is looked at.
    if (zdsp_param_address_index(address) != 0)
        return;
    // The harmonic settings feed the weights or the callback, which the curve cannot compare, so
    // each of them forces a rebuild, even when the value is the same.
    const auto reshape = [&](float& setting) {
        setting = value;
        zdsp_nld_update_harmonics(nld);
    };
    const auto retime = [&](float& setting) {
        setting = value;
        zdsp_nld_update_coefficients(nld);
    };
    switch (zdsp_param_address_id(address)) {
    case zdsp_nld_parameters_harmonics_enable_tag:
        nld->harmonics_enable = zdsp::is_on(value);
        return;
    case zdsp_nld_parameters_slope_tag:
        return reshape(nld->slope);
    case zdsp_nld_parameters_range_tag:
        return reshape(nld->range);
    case zdsp_nld_parameters_oddeven_tag:
        return reshape(nld->oddeven);
    case zdsp_nld_parameters_soft_limit_tag:
        return zdsp_shaper_curve_set_limit_db(nld->harmonic_curve, value);
    case zdsp_nld_parameters_gain_tag:
        return zdsp_shaper_curve_set_gain_db(nld->harmonic_curve, value);
    case zdsp_nld_parameters_softness_tag:
        // One softness serves both curves, as in `zdsp_nld_set_parameters`, so the two ways of
        // setting it agree.
        zdsp_shaper_curve_set_softness(nld->harmonic_curve, value);
        return zdsp_shaper_curve_set_softness(nld->clip_curve, value);
    case zdsp_nld_parameters_clip_enable_tag:
        return zdsp_shaper_curve_set_enabled(nld->clip_curve, zdsp::is_on(value));
    case zdsp_nld_parameters_clip_soft_limit_tag:
        return zdsp_shaper_curve_set_limit_db(nld->clip_curve, value);
    case zdsp_nld_parameters_attack_ms_tag:
        return retime(nld->ballistics.attack_ms);
    case zdsp_nld_parameters_release_ms_tag:
        return retime(nld->ballistics.release_ms);
    case zdsp_nld_parameters_hold_ms_tag:
        return set_hold(*nld, value);
    case zdsp_nld_parameters_lookahead_time_ms_tag:
        return set_lookahead(*nld, value);
    case zdsp_nld_parameters_ls_rel_shape_tag:
        // The full parameter set leaves the release shape alone, so after init this case is the
        // way to change it.
        return retime(nld->ballistics.release_shape);
    default:
        return;
    }
}

// Weight `index` belongs to harmonic `index` + 1, and the loop starts at 1 to keep the fundamental
// at 0. With range 3.5 and slope -6, harmonics 2 and 3 get 0 and -6 dB in full, harmonic 4 gets
// half of -12 dB, and harmonic 5 gets 0. A range of 1 or less silences them all.
void zdsp_nld_update_harmonics(zdsp_nld* nld) {
    for (std::size_t index = 1; index < nld->weights.size(); ++index) {
        const auto previous_harmonic = static_cast<float>(index);
        const float fade = std::min(std::max(0.0f, nld->range - previous_harmonic), 1.0f);
        nld->weights[index] = fade * zdsp_db_to_gain((previous_harmonic - 1.0f) * nld->slope);
    }
    zdsp_shaper_curve_rebuild(nld->harmonic_curve);
}

void zdsp_nld_update_coefficients(zdsp_nld* nld) {
    nld->detector.tune(nld->ballistics, nld->sample_rate);
}

void zdsp_nld_harmonic_polynomial(void* context, float* values, std::int32_t count) {
    const auto& nld = *static_cast<const zdsp_nld*>(context);
    // The sine makes the balance smooth at its ends: 0 gives both halves a factor of 1, and +1
    // gives the even half 2 and the odd half 0.
    const float evenness = std::sin(0.5f * std::numbers::pi_v<float> * nld.oddeven);
    for (float& x : std::span(values, count)) {
        const float square = x * x;
        // Weights 1 and 3 scale x^2 and x^4, weights 2 and 4 scale x^3 and x^5. With all four at 1
        // and a balance of 0, x = 0.5 gives 0.3125 + 0.15625 = 0.46875.
        const float even = square * (nld.weights[1] + nld.weights[3] * square);
        const float odd = square * x * (nld.weights[2] + nld.weights[4] * square);
        x = (1.0f + evenness) * even + (1.0f - evenness) * odd;
    }
}

void zdsp_nld_process(zdsp_nld* nld, float* samples, std::int32_t count) {
    if (!nld->harmonics_enable)
        return;
    float* level = nld->level.data();
    // The detector has to read the samples before the delay overwrites them. Its levels then run
    // ahead of the delayed signal, so the envelope can rise before a peak arrives at the division.
    nld->detector.process(samples, level, count);
    zdsp_delay_process_inplace(nld->lookahead, samples, count);
    // The detector keeps every level above 0, so silence does not divide by zero.
    zdsp_vec_div(samples, level, samples, count);
    zdsp_shaper_curve_process(nld->harmonic_curve, samples, count);
    // The same levels that were divided out are put back, so the output follows the loudness of
    // the input while the curve sees a normalised signal.
    zdsp_vec_mul(samples, level, samples, count);
    // Even powers add a constant offset, which the high-pass removes before the clip curve sees
    // the signal. The address of `samples` serves as a list of one channel.
    zdsp_iir_bank_process_inplace(nld->highpass, &samples, count);
    zdsp_shaper_curve_process(nld->clip_curve, samples, count);
}

// The result changes when the harmonics are switched, so an owner that aligns other signals with
// this device must ask again.
std::int32_t zdsp_nld_get_latency(const zdsp_nld* nld) {
    return nld->harmonics_enable ? zdsp_delay_get_delay(nld->lookahead) : 0;
}
