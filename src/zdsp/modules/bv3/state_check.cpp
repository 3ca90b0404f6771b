/*
 * Decides whether a bv3 state may be loaded, by walking its dynamics, both filters and the virtual
 * bass and stopping at the first bad value. The helpers mirror the nesting of the messages and
 * combine into is_valid(). Presence flags are not consulted, so a bad value in an absent
 * sub-message also rejects the state. Nothing is corrected or clamped.
 */
#include "zdsp/modules/bv3/state_check.h"

#include "zdsp/core/validation.h"

#include <algorithm>
#include <cmath>

namespace zdsp::bv3 {
namespace {

bool is_valid_compander(const zdsp_bvfd_compander_parameters& compander) {
    const auto& compressor = compander.compressor;
    const auto& expander = compander.expander;
    // Only NaN and infinity are caught; a finite but extreme value, such as a negative time,
    // passes.
    return all_finite({compressor.threshold_db, compressor.knee_width_db, compressor.max_attenuation_db,
                       compressor.makeup_db, compressor.hold_time_ms, compressor.attack1_ms,
                       compressor.gain_smooth_ms, compressor.ratio}) &&
           all_finite({expander.threshold_db, expander.knee_width_db, expander.max_attenuation_db,
                       expander.ratio, expander.release_ms, expander.attack_ms});
}

bool is_valid_band(const zdsp_bvfd_band_parameters& band) {
    return is_valid_compander(band.compander) && std::isfinite(band.diffmax_db);
}

bool is_valid_dynamics(const zdsp_bvfd_parameters& dynamics) {
    // These cover the whole fixed arrays, not just the entries in use, so values beyond the stated
    // counts must be finite too.
    return is_valid_compander(dynamics.pre_compander) && is_valid_compander(dynamics.post_compander) &&
           std::ranges::all_of(dynamics.multi_band_compander, is_valid_band) &&
           std::ranges::all_of(dynamics.band_limits, [](float limit) { return std::isfinite(limit); }) &&
           std::isfinite(dynamics.dry_wet_factor);
}

bool is_valid_device(const zdsp_nld_parameters& device) {
    return all_finite({device.slope, device.range, device.oddeven, device.soft_limit, device.gain,
                       device.softness, device.clip_soft_limit, device.clip_softness, device.attack_ms,
                       device.release_ms, device.hold_ms, device.lookahead_time_ms, device.ls_rel_shape});
}

} // namespace

bool is_valid(const zdsp_bv3_state& state) {
    return is_valid_dynamics(state.bvfd) && is_valid_filter(state.pre_filter) &&
           is_valid_filter(state.post_filter) && std::isfinite(state.vb.bass_gain) &&
           is_valid_device(state.vb.nld_1) && is_valid_device(state.vb.nld_2);
}

} // namespace zdsp::bv3
