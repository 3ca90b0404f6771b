/*
 * Computes a gain for each frame from how far the level lies below a threshold. A target on a
 * scale where 120 means fully open is followed by a track that jumps up but falls at a limited
 * speed, and a one-pole filter smooths that track into the gain. Settings are derived into
 * coefficients once a rate is known, and both ways of setting them share that step.
 */
#include "zdsp/modules/bv3/expander.h"

#include "zdsp/core/module_base.h"

#include <span>

using namespace zdsp::bv3;

namespace {

using expander_settings = zdsp_bvfd_expander_parameters;

/// By the schema's field numbers, from 1.
constexpr float expander_settings::*k_expander_members[] = {
    &expander_settings::threshold_db,       &expander_settings::knee_width_db,
    &expander_settings::max_attenuation_db, &expander_settings::ratio,
    &expander_settings::release_ms,         &expander_settings::attack_ms};

// The state value for a gain of 0 dB; a state of 100 stands for 20 dB of attenuation.
constexpr float k_open_db = 120.0f;
constexpr float k_db_per_release_time = 6.0f;
constexpr float k_instant_db_per_s = 1e6f;

void derive(zdsp_bvfd_expander& self) {
    if (!(self.rate > 0.0f))
        return;
    expander_settings& settings = self.settings;
    settings.attack_ms = std::max(k_shortest_attack_ms, settings.attack_ms);
    // A release of 100 ms gives 60 dB a second, or 0.3 dB a frame at 200 frames a second. A time
    // of 0 or less would divide by zero or reverse the sign, so it gets a fixed, very high speed.
    const float release_db_per_s = settings.release_ms > 0.0f
                                       ? k_db_per_release_time / (settings.release_ms / 1000.0f)
                                       : k_instant_db_per_s;
    self.release_step = release_db_per_s / self.rate;
    self.attack_coef = one_pole_step(self.rate, settings.attack_ms);
    // With a ratio of 3 the slope is 2: a level 10 dB below the threshold is lowered by another 20
    // dB with a hard knee.
    self.curve = {effective_ratio(settings.ratio) - 1.0f, settings.knee_width_db};
}

} // namespace

std::uint32_t zdsp_bvfd_expander_get_memory_size() {
    return zdsp::record_size<zdsp_bvfd_expander>();
}

void zdsp_bvfd_expander_init(zdsp_bvfd_expander** handle, std::int8_t** running) {
    *handle = zdsp::place_record<zdsp_bvfd_expander>(running);
}

void zdsp_bvfd_expander_init_static(zdsp_bvfd_expander** handle, std::int8_t** running,
                                    const zdsp_static_parameters_common* /*common*/) {
    zdsp_bvfd_expander_init(handle, running);
}

zdsp_status zdsp_bvfd_expander_set_rate(zdsp_bvfd_expander* expander, float rate) {
    expander->rate = rate;
    derive(*expander);
    zdsp_bvfd_expander_reset(expander);
    return ZDSP_OK;
}

void zdsp_bvfd_expander_reset(zdsp_bvfd_expander* expander) {
    expander->release_track = expander->gain_state = 0.0f;
}

void zdsp_bvfd_expander_set_parameters(zdsp_bvfd_expander* expander, const expander_settings* parameters) {
    if (parameters == nullptr)
        return;
    // Tested against the old settings, so only a change from off to on resets. The gain then
    // starts from the deepest attenuation and fades in.
    if (parameters->enabled && !expander->settings.enabled)
        zdsp_bvfd_expander_reset(expander);
    expander->settings = *parameters;
    derive(*expander);
}

void zdsp_bvfd_expander_get_parameters(expander_settings* parameters, const zdsp_bvfd_expander* expander) {
    *parameters = expander->settings;
}

void zdsp_bvfd_expander_set_float_param(zdsp_bvfd_expander* expander, zdsp_param_address address,
                                        float value) {
    // Edits a copy and hands it on, so that the old `enabled` is still there for the comparison
    // and the coefficients are derived again.
    expander_settings settings = expander->settings;
    const std::uint32_t field = zdsp_param_address_id(address);
    if (field >= 1 && field <= std::size(k_expander_members))
        settings.*k_expander_members[field - 1] = value;
    else if (field == zdsp_bvfd_expander_parameters_enabled_tag)
        settings.enabled = zdsp::is_on(value);
    zdsp_bvfd_expander_set_parameters(expander, &settings);
}

float zdsp_bvfd_expander_process(zdsp_bvfd_expander* expander, float level_db) {
    const expander_settings& settings = expander->settings;
    if (!settings.enabled)
        return 0.0f;
    const float shortfall_db = settings.threshold_db - level_db;
    // The larger value wins, so the track never falls below its target nor faster than one step.
    // From 120 towards 100 at 0.3 dB a frame it takes 67 frames; a higher target is taken at once.
    expander->release_track = shortfall_db >= 0.0f
                                  ? std::max(k_open_db - expander->curve(shortfall_db),
                                             expander->release_track - expander->release_step)
                                  : k_open_db;
    // Smooths both directions, so closing also lags the track by the attack time.
    expander->gain_state += expander->attack_coef * (expander->release_track - expander->gain_state);
    // The limit applies to the returned gain only. With a maximum of 20 dB and a state of 60, the
    // gain starts to rise once the state has passed 100.
    return -std::min(k_open_db - expander->gain_state, settings.max_attenuation_db);
}

void zdsp_bvfd_expander_curve(const expander_settings* parameters, float* levels_db, std::int32_t count) {
    // Setting the rate first lets the parameters be derived. Each level counts as a frame of 0.1
    // ms and the state carries over, so the result depends on the order of the levels.
    zdsp_bvfd_expander expander{.rate = k_curve_rate};
    zdsp_bvfd_expander_set_parameters(&expander, parameters);
    for (float& level_db : std::span(levels_db, count))
        level_db += zdsp_bvfd_expander_process(&expander, level_db);
}
