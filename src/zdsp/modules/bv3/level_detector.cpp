#include "zdsp/modules/bv3/level_detector.h"

#include "zdsp/core/levels.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zdsp::bv3 {
namespace {

constexpr float k_shortest_time_ms = 1.0f;
/// Keeps the level of silence at -60 dB.
constexpr float k_power_offset = 1e-6f;

/// The power moves twice as fast as the amplitude for which the time is given.
double power_time_constant_s(float time_ms) {
    return std::max(k_shortest_time_ms, time_ms) * 0.5 / 1000.0;
}

} // namespace

/// The exact step of a damped oscillator, in which `direct` is the velocity and `stored` the position.
level_detector::transition level_detector::second_order_release(double tau_s, double shape, double period_s) {
    const double mass = 0.25 * tau_s * tau_s * shape;
    const double damping = -0.5 * tau_s / mass;
    // Real when overdamped, imaginary when ringing.
    const std::complex<double> spread = std::sqrt(std::complex((1.0 / shape - 1.0) / mass));
    const std::complex<double> slow_mode = std::exp((damping + spread) * period_s);
    const std::complex<double> fast_mode = std::exp((damping - spread) * period_s);
    const double even = 0.5 * (slow_mode + fast_mode).real();
    const double odd = shape == 1.0 ? period_s * even : 0.5 * ((slow_mode - fast_mode) / spread).real();
    return {.direct_from_direct = static_cast<float>(even + damping * odd),
            .direct_from_stored = static_cast<float>(-odd),
            .stored_from_direct = static_cast<float>(odd / mass),
            .stored_from_stored = static_cast<float>(even - damping * odd)};
}

void level_detector::tune(const ballistics& times, std::int32_t sample_rate) {
    if (sample_rate < 1)
        return;
    const double period_s = 1.0 / sample_rate;
    const double attack_s = power_time_constant_s(times.attack_ms);
    const double release_s = power_time_constant_s(times.release_ms);
    attack_coef_ = static_cast<float>(std::exp(-period_s / attack_s));
    release_coef_ = static_cast<float>(std::exp(-period_s / release_s));
    if (!(times.release_shape > 0.0f)) {
        release_ = {.direct_from_direct = release_coef_};
        return;
    }
    release_ = second_order_release(release_s, times.release_shape, period_s);
    release_tau_ = static_cast<float>(release_s);
    envelope_scale_ = static_cast<float>((attack_s + release_s) / release_s);
    state_.direct += release_tau_ * state_.stored;
    state_.stored = 0.0f;
}

void level_detector::set_hold(std::int32_t samples) {
    hold_samples_ = std::max(samples, 0);
}

void level_detector::reset() {
    state_ = {};
    release_tau_ = 1.0f;
    envelope_scale_ = 1.0f;
}

void level_detector::process(const float* input, float* levels, std::int32_t count) {
    auto [peak, hold_counter, envelope, direct, stored] = state_;
    for (std::int32_t i = 0; i < count; ++i) {
        const float power = input[i] * input[i] + k_power_offset;
        hold_counter = power >= peak ? hold_samples_ : std::max(hold_counter - 1, 0);
        if (power >= peak || hold_counter == 0)
            peak = power;

        if (peak >= envelope) {
            direct =
                release_coef_ * (direct + release_tau_ * stored) + (1.0f - attack_coef_) * (peak - envelope);
            stored = 0.0f;
        } else {
            direct = release_.direct_from_direct * direct + release_.direct_from_stored * stored;
            // From the new `direct`, not the old: stored tunings depend on this curve.
            stored = release_.stored_from_stored * stored + release_.stored_from_direct * direct;
        }
        envelope = direct + release_tau_ * stored;
        // A release of a few samples can undershoot zero.
        levels[i] = std::sqrt(std::max(envelope_scale_ * envelope, k_level_floor));
    }
    state_ = {peak, hold_counter, envelope, direct, stored};
}

} // namespace zdsp::bv3
