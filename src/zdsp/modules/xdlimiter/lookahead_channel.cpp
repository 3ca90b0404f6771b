#include "zdsp/modules/xdlimiter/lookahead_channel.h"

#include "support/GainRamp.h"
#include "zdsp/modules/xdlimiter/common.h"

using namespace zdsp::xdlimiter;

namespace {

constexpr std::int32_t k_hold_steps = 3;
constexpr float k_shortest_shape_seconds = 0.017F;
constexpr float k_mean_square_ms = 200.0F;
constexpr float k_variance_ms = 20.0F;
/// A full transient leaves this much less steadiness.
constexpr float k_transient_weight = 0.95F;
constexpr float k_least_transient_change = 0.01F;
constexpr float k_steady_enough_for_second_shape = 0.9F;
/// A transient quickens the release by at most the reciprocal of this.
constexpr float k_least_release_steadiness = 0.25F;
constexpr float k_nepers_per_db = 0.000449724F * 256.0F;

float squared(float x) {
    return x * x;
}

/// (1 + x / 256)^256, by squaring.
float approximate_exp(float x) {
    float power = 1.0F + x / 256.0F;
    for (int i = 0; i < 8; ++i)
        power *= power;
    return power;
}

} // namespace

float peak_hold::next(float excess) {
    if (steps_left > 0)
        --steps_left;
    else
        level = 0.0F;
    if (level <= excess)
        *this = {k_hold_steps, excess};
    return level;
}

float peak_shapes::shape::next(std::int32_t total_steps) {
    steps_left = std::max(steps_left - 1, 0);
    const float progress =
        std::max(1.0F - static_cast<float>(steps_left) / static_cast<float>(total_steps), 0.0F);
    return level * squared(1.0F - squared(progress));
}

void peak_shapes::set_length(std::int32_t new_length) {
    for (shape* each : {&first, &second})
        each->steps_left = nearest(static_cast<float>(each->steps_left) / static_cast<float>(length) *
                                   static_cast<float>(new_length));
    length = new_length;
}

float peak_shapes::next(float held, bool allow_second) {
    const float first_level = first.next(length);
    const float second_level = second.next(2 * length);
    if (first_level <= held) {
        first = {length + 1, held};
        if (first_level > second_level)
            second = {};
    } else if (allow_second && second_level < held && previous_held <= held &&
               first.steps_left < length - 1) {
        second = {2 * length, held};
    }
    previous_held = held;
    return std::max(first_level, second_level);
}

float adaptive_release::next(float input) {
    mean_square += mean_smoothing * (squared(input) + 1e-8F - mean_square);
    variance += variance_smoothing * (squared(std::sqrt(mean_square) - input) - variance);
    const float fluctuation = std::sqrt((variance + 1e-9F) / (mean_square + 1e-9F));
    level += (input - level) * (1.0F - approximate_exp(fluctuation * rate));
    return level = std::max(level, input);
}

float slow_envelope::next(float excess) {
    smoothed += smoothing * (excess - smoothed);
    const float above = std::max(smoothed - breakpoint, 0.0F);
    return level = std::max(level + release * (above - level), above);
}

void zdsp_xdlimiter_lookahead_channel::prepare(const zdsp_xdlimiter_lookahead_settings& settings, float rate,
                                               std::int32_t sub_block) {
    const float step_rate = rate / static_cast<float>(sub_block);
    sub_block_ = sub_block;
    longest_shape_ = nearest(step_rate * settings.peak_shape_ms / 1000.0F);
    shortest_shape_ = nearest(step_rate * k_shortest_shape_seconds);
    steady_release_rate_ = -1000.0F / (step_rate * settings.release_ms);
    gain_smoothing_ = one_pole(settings.gain_smoother_ms, step_rate);

    hold_ = {};
    shapes_ = {.length = longest_shape_};
    release_ = {one_pole(k_mean_square_ms, step_rate), one_pole(k_variance_ms, step_rate),
                steady_release_rate_};
    slow_ = {settings.slow_breakpoint_db, one_pole(settings.slow_smoother_ms, step_rate),
             one_pole(settings.slow_release_ms, step_rate)};
    previous_transient_ = reduction_db_ = 0.0F;
}

void zdsp_xdlimiter_lookahead_channel::reset() {
    hold_ = {};
    shapes_ = {.length = shapes_.length};
    release_.mean_square = release_.variance = release_.level = 0.0F;
    slow_.smoothed = slow_.level = 0.0F;
    previous_transient_ = reduction_db_ = 0.0F;
    gain_ = 1.0F;
}

void zdsp_xdlimiter_lookahead_channel::process(const float* detector, float* gains, std::int32_t count,
                                               float transient) {
    const float steadiness = 1.0F - k_transient_weight * transient;
    adapt_to(transient, steadiness);
    std::int32_t done = 0;
    for (; done + sub_block_ <= count; done += sub_block_) {
        const float excess = excess_db(detector + done, sub_block_, threshold_db_);
        const float gain = approximate_exp(-k_nepers_per_db * next_reduction_db(excess, steadiness));
        zelvo::GainRamp::between(gain_, gain, sub_block_).fill(gains + done, sub_block_);
        gain_ = gain;
    }
    std::fill(gains + done, gains + count, gain_);
}

void zdsp_xdlimiter_lookahead_channel::adapt_to(float transient, float steadiness) {
    if (std::abs(previous_transient_ - transient) > k_least_transient_change) {
        shapes_.set_length(
            std::max(nearest(steadiness * static_cast<float>(longest_shape_)), shortest_shape_));
        release_.rate = steady_release_rate_ / std::max(steadiness, k_least_release_steadiness);
    }
    previous_transient_ = transient;
}

float zdsp_xdlimiter_lookahead_channel::next_reduction_db(float excess, float steadiness) {
    const float shaped = shapes_.next(hold_.next(excess), steadiness > k_steady_enough_for_second_shape);
    const float target = std::max(release_.next(shaped), slow_.next(steadiness * excess));
    return reduction_db_ += gain_smoothing_ * (target - reduction_db_);
}
