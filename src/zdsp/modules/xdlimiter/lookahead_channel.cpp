/*
 * Turns a detector signal into a ramped linear gain, one step for each sub-block. Each step
 * measures the excess over the threshold, runs it through a held, shaped path and a slow path, and
 * smooths toward the greater reduction. The transient value is applied once a block, before the
 * steps, and changes the shape length, the release and the weight of the slow path. Preparing must
 * come first, since it sets the sub-block and all the coefficients that the steps use.
 */
#include "zdsp/modules/xdlimiter/lookahead_channel.h"

#include "support/GainRamp.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/modules/xdlimiter/common.h"

using namespace zdsp;
using namespace zdsp::xdlimiter;

namespace {

constexpr float k_shortest_shape_seconds = 0.017f;
/// A full transient leaves this much less steadiness.
constexpr float k_transient_weight = 0.95f;
constexpr float k_least_transient_change = 0.01f;
constexpr float k_steady_enough_for_second_shape = 0.9f;
/// A transient quickens the release by at most the reciprocal of this.
constexpr float k_least_release_steadiness = 0.25f;
// About 0.1151, the natural logarithm of 10 divided by 20, so that a reduction in dB becomes an
// exponent for an amplitude gain.
constexpr float k_nepers_per_db = 0.000449724f * 256.0f;

/// (1 + x / 256)^256, by squaring.
float approximate_exp(float x) {
    // Eight squarings give the 256th power. For 6 dB of reduction x is about -0.691 and the result
    // 0.5007, where the exact value is 0.5012.
    float power = 1.0f + x / 256.0f;
    for (int i = 0; i < 8; ++i)
        power *= power;
    return power;
}

} // namespace

// Scales the steps left with the length: 60 of 100 become 30 of 50. The old length divides, so it
// must not be zero.
void peak_shapes::set_length(std::int32_t new_length) {
    for (shaped_hold* each : {&first, &second})
        each->steps_left = nearest(static_cast<float>(each->steps_left) / static_cast<float>(length) *
                                   static_cast<float>(new_length));
    length = new_length;
}

float peak_shapes::next(float held, bool allow_second) {
    const float first_level = first.next(length);
    const float second_level = second.next(2 * length);
    // Both levels were read before this restart, so the new peak is missing from this step's
    // result. The second shape is dropped if it lay below the first. Otherwise it starts only when
    // the input is not falling, exceeds the second's level, and the first is some steps into its
    // course.
    if (first_level <= held) {
        first = {held, length + 1};
        if (first_level > second_level)
            second = {};
    } else if (allow_second && second_level < held && previous_held <= held &&
               first.steps_left < length - 1) {
        second = {held, 2 * length};
    }
    previous_held = held;
    return std::max(first_level, second_level);
}

void zdsp_xdlimiter_lookahead_channel::prepare(const zdsp_xdlimiter_lookahead_settings& settings, float rate,
                                               std::int32_t sub_block) {
    const float step_rate = rate / static_cast<float>(sub_block);
    sub_block_ = sub_block;
    longest_shape_ = whole_steps(settings.peak_shape_ms, step_rate);
    shortest_shape_ = nearest(step_rate * k_shortest_shape_seconds);
    // At 1000 steps a second and a release of 10 ms this is -0.1, so a step at full fluctuation
    // leaves about 0.905 of the distance.
    release_rate_ = steady_release_rate_ = -1000.0f / (step_rate * settings.release_ms);
    power_smoothing_ = smoothing_coefficient(fluctuation_meter::k_power_ms, step_rate);
    deviation_smoothing_ = smoothing_coefficient(fluctuation_meter::k_deviation_ms, step_rate);
    slow_tuning_ = {.breakpoint_db = settings.slow_breakpoint_db,
                    .smoothing = smoothing_coefficient(settings.slow_smoother_ms, step_rate),
                    .release = smoothing_coefficient(settings.slow_release_ms, step_rate)};
    gain_smoothing_ = smoothing_coefficient(settings.gain_smoother_ms, step_rate);
    shapes_.length = longest_shape_;
    clear_envelopes();
}

// Unlike prepare, this also returns the gain to 1, so the next ramp starts there. Threshold and
// coefficients stay.
void zdsp_xdlimiter_lookahead_channel::reset() {
    clear_envelopes();
    gain_ = 1.0f;
}

void zdsp_xdlimiter_lookahead_channel::clear_envelopes() {
    hold_ = {};
    shapes_ = {.length = shapes_.length};
    fluctuation_ = {};
    fast_ = {};
    slow_ = {};
    previous_transient_ = reduction_db_ = 0.0f;
}

void zdsp_xdlimiter_lookahead_channel::process(const float* detector, float* gains, std::int32_t count,
                                               float transient) {
    const float steadiness = 1.0f - k_transient_weight * transient;
    adapt_to(transient, steadiness);
    std::int32_t done = 0;
    for (; done + sub_block_ <= count; done += sub_block_) {
        const float excess = excess_db(detector + done, sub_block_, threshold_db_);
        const float gain = approximate_exp(-k_nepers_per_db * next_reduction_db(excess, steadiness));
        zelvo::GainRamp::between(gain_, gain, sub_block_).fill(gains + done, sub_block_);
        gain_ = gain;
    }
    // With 100 samples and sub-blocks of 32, three steps cover 96 and the last four get the held
    // gain. Their detector samples are not read.
    std::fill(gains + done, gains + count, gain_);
}

// With a longest shape of 50 steps and a shortest of 17, a transient of 0.5 gives a steadiness of
// 0.525, hence 26 steps and a release about 1.9 times as fast. A full transient gives 17 steps and
// four times the speed.
void zdsp_xdlimiter_lookahead_channel::adapt_to(float transient, float steadiness) {
    if (std::abs(previous_transient_ - transient) > k_least_transient_change) {
        shapes_.set_length(
            std::max(nearest(steadiness * static_cast<float>(longest_shape_)), shortest_shape_));
        release_rate_ = steady_release_rate_ / std::max(steadiness, k_least_release_steadiness);
    }
    previous_transient_ = transient;
}

float zdsp_xdlimiter_lookahead_channel::next_reduction_db(float excess, float steadiness) {
    const float shaped = shapes_.next(hold_.next(excess), steadiness > k_steady_enough_for_second_shape);
    // The release is fast while the level fluctuates, and stops while it is steady.
    const float fluctuation = fluctuation_.next(shaped, power_smoothing_, deviation_smoothing_);
    const float fast = fast_.next(shaped, 1.0f - approximate_exp(fluctuation * release_rate_));
    // The slow path sees the excess before hold and shapes, scaled by steadiness: at a full
    // transient 12 dB count as 0.6 dB.
    const float target = std::max(fast, slow_.next(steadiness * excess, slow_tuning_));
    return reduction_db_ += gain_smoothing_ * (target - reduction_db_);
}
