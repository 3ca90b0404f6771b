/*
 * Turns a level per frame into a gain in four steps: the static curve gives a reduction, a hold
 * keeps its peaks, two simulated capacitors shape attack and release, and a one-pole filter
 * smooths the result. Settings and rate may come in either order, since `derive` computes the
 * coefficients once a rate is known. Setting one field goes through the same path as setting all,
 * so both derive and reset alike.
 */
#include "zdsp/modules/bv3/compressor.h"

#include "zdsp/core/module_base.h"
#include "zdsp/core/truncate.h"

#include <span>

using namespace zdsp::bv3;

namespace {

using compressor_settings = zdsp_bvfd_compressor_parameters;

/// By the schema's field numbers, from 1.
constexpr float compressor_settings::*k_compressor_members[] = {
    &compressor_settings::threshold_db,       &compressor_settings::knee_width_db,
    &compressor_settings::max_attenuation_db, &compressor_settings::makeup_db,
    &compressor_settings::hold_time_ms,       &compressor_settings::attack1_ms,
    &compressor_settings::gain_smooth_ms,     &compressor_settings::ratio};

// The release network: each capacitor drains through a resistor of its own.
constexpr float k_fast_farads = 4.7e-7f;
// With its capacitor this gives a release of about 43 ms.
constexpr float k_fast_drain_ohms = 91000.0f;
constexpr float k_slow_farads = 6.8e-6f;
// 750 kilohms times 6.8 uF is a time constant of 5.1 s; the faster variant below comes to about
// 1.7 s.
constexpr float k_slow_drain_ohms = 750000.0f;
constexpr float k_faster_slow_drain_ohms = 249750.0f;

// Ohms times farads are seconds, and the factor 1000 makes them the milliseconds that
// `one_pole_step` takes.
zdsp_bvfd_compressor::capacitor capacitor_of(float farads, float charge_ohms, float drain_ohms, float rate) {
    const auto step = [&](float ohms) { return one_pole_step(rate, 1000.0f * ohms * farads); };
    return {.charge = step(charge_ohms), .decay = step(drain_ohms)};
}

// Without a rate the settings are stored as given, and `set_rate` derives from them later. The
// negated test also turns away a NaN.
void derive(zdsp_bvfd_compressor& self) {
    if (!(self.rate > 0.0f))
        return;
    compressor_settings& settings = self.settings;
    settings.attack1_ms = std::max(k_shortest_attack_ms, settings.attack1_ms);
    // Chosen so that the fast capacitor charges with the attack time. The same resistor feeds the
    // slow one, which takes 6.8 / 0.47, or about 14.5 times, as long: 10 ms against 145 ms.
    const float charge_ohms = settings.attack1_ms / 1000.0f / k_fast_farads;
    const float slow_drain_ohms = settings.faster_release ? k_faster_slow_drain_ohms : k_slow_drain_ohms;
    self.fast = capacitor_of(k_fast_farads, charge_ohms, k_fast_drain_ohms, self.rate);
    self.slow = capacitor_of(k_slow_farads, charge_ohms, slow_drain_ohms, self.rate);
    // For an attack of 10 ms this is 1 + 21277 / 841000, about 1.025: a steady 10 dB leaves 9.75
    // dB on the capacitors, and the factor restores 10.
    self.mix = 1.0f + charge_ohms / (k_fast_drain_ohms + slow_drain_ohms);
    self.smooth_coef = one_pole_step(self.rate, settings.gain_smooth_ms);
    // Counts frames, not audio samples: 50 ms at 200 frames a second gives 10.
    self.hold_samples =
        zdsp::truncate_to<std::int32_t>(std::round(settings.hold_time_ms / 1000.0f * self.rate));
    // A ratio of 4 gives a slope of 0.75, so 20 dB over the threshold with a hard knee is reduced
    // by 15 dB.
    self.curve = {1.0f - 1.0f / effective_ratio(settings.ratio), settings.knee_width_db};
}

// An equal or larger reduction reloads the counter. With a count of 10, nine smaller frames are
// held and the tenth passes; from then on the value follows directly until it rises again.
float hold(zdsp_bvfd_compressor& self, float reduction_db) {
    auto& state = self.state;
    if (reduction_db >= state.held) {
        state.held = reduction_db;
        state.hold_counter = self.hold_samples;
    } else {
        if (state.hold_counter > 0)
            --state.hold_counter;
        if (state.hold_counter <= 0)
            state.held = reduction_db;
    }
    return state.held;
}

/// With an attack of 0 both capacitors take the whole step, which briefly doubles it; tunings include that.
float charge_capacitors(zdsp_bvfd_compressor& self, float reduction_db) {
    auto& state = self.state;
    // Held at 0 or above, so a falling reduction never pulls the capacitors down; they only drain,
    // each at its own rate. After long reduction about 89 % sits on the slow one (750 of 841
    // kilohms), hence the slow recovery.
    const float drive = std::max(reduction_db - (state.fast_cap + state.slow_cap), 0.0f);
    state.fast_cap += self.fast.charge * drive - self.fast.decay * state.fast_cap;
    state.slow_cap += self.slow.charge * drive - self.slow.decay * state.slow_cap;
    return self.mix * (state.fast_cap + state.slow_cap);
}

} // namespace

std::uint32_t zdsp_bvfd_compressor_get_memory_size() {
    return zdsp::record_size<zdsp_bvfd_compressor>();
}

void zdsp_bvfd_compressor_init(zdsp_bvfd_compressor** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_bvfd_compressor>(running);
}

void zdsp_bvfd_compressor_init_static(zdsp_bvfd_compressor** handle, std::int8_t** running,
                                      const zdsp_static_parameters_common* /*common*/) {
    zdsp_bvfd_compressor_init(handle, running);
}

zdsp_status zdsp_bvfd_compressor_set_rate(zdsp_bvfd_compressor* compressor, float rate) {
    // Needs the new rate in place. The reset follows because the old hold count was in frames of
    // the old rate.
    compressor->rate = rate;
    derive(*compressor);
    zdsp_bvfd_compressor_reset(compressor);
    return ZDSP_OK;
}

void zdsp_bvfd_compressor_reset(zdsp_bvfd_compressor* compressor) {
    compressor->state = {};
}

void zdsp_bvfd_compressor_set_parameters(zdsp_bvfd_compressor* compressor,
                                         const compressor_settings* parameters) {
    if (parameters == nullptr)
        return;
    // Must compare before the settings are overwritten. A disabled compressor does not advance its
    // state, so without the reset it would resume from an old reduction.
    if (parameters->enabled && !compressor->settings.enabled)
        zdsp_bvfd_compressor_reset(compressor);
    compressor->settings = *parameters;
    derive(*compressor);
}

void zdsp_bvfd_compressor_get_parameters(compressor_settings* parameters,
                                         const zdsp_bvfd_compressor* compressor) {
    *parameters = compressor->settings;
}

void zdsp_bvfd_compressor_set_float_param(zdsp_bvfd_compressor* compressor, zdsp_param_address address,
                                          float value) {
    compressor_settings settings = compressor->settings;
    // The lower bound keeps an id of 0 from wrapping in `field - 1`. An unknown id changes no
    // setting.
    const std::uint32_t field = zdsp_param_address_id(address);
    if (field >= 1 && field <= std::size(k_compressor_members))
        settings.*k_compressor_members[field - 1] = value;
    else if (field == zdsp_bvfd_compressor_parameters_faster_release_tag)
        settings.faster_release = zdsp::is_on(value);
    else if (field == zdsp_bvfd_compressor_parameters_enabled_tag)
        settings.enabled = zdsp::is_on(value);
    zdsp_bvfd_compressor_set_parameters(compressor, &settings);
}

float zdsp_bvfd_compressor_static_reduction(const zdsp_bvfd_compressor* compressor, float level_db) {
    const compressor_settings& settings = compressor->settings;
    if (!settings.enabled)
        return 0.0f;
    // The curve takes no negative distance, so levels below the threshold count as 0.
    const float excess_db = std::max(0.0f, level_db - settings.threshold_db);
    // A maximum attenuation of 0, as in a fresh record, means no reduction at all.
    return std::min(settings.max_attenuation_db, compressor->curve(excess_db));
}

// Call once a frame, as each call moves the hold, the capacitors and the smoother. While disabled,
// the makeup is left out too.
float zdsp_bvfd_compressor_smooth(zdsp_bvfd_compressor* compressor, float reduction_db) {
    if (!compressor->settings.enabled)
        return 0.0f;
    const float target_db = charge_capacitors(*compressor, hold(*compressor, reduction_db));
    float& smoothed = compressor->state.smoothed;
    smoothed += compressor->smooth_coef * (target_db - smoothed);
    return compressor->settings.makeup_db - smoothed;
}

float zdsp_bvfd_compressor_process(zdsp_bvfd_compressor* compressor, float level_db) {
    return zdsp_bvfd_compressor_smooth(compressor,
                                       zdsp_bvfd_compressor_static_reduction(compressor, level_db));
}

void zdsp_bvfd_compressor_curve(const compressor_settings* parameters, float* levels_db, std::int32_t count) {
    if (!parameters->enabled)
        return;
    // The rate has to be set before the parameters, or the curve would not be derived. With a
    // threshold of -20 dB, ratio 4, a hard knee and 3 dB makeup, a level of 0 dB becomes -12 dB.
    zdsp_bvfd_compressor compressor{.rate = k_curve_rate};
    zdsp_bvfd_compressor_set_parameters(&compressor, parameters);
    for (float& level_db : std::span(levels_db, count))
        level_db += parameters->makeup_db - zdsp_bvfd_compressor_static_reduction(&compressor, level_db);
}
