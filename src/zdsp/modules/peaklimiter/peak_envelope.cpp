#include "zdsp/modules/peaklimiter/peak_envelope.h"

#include "support/GainRamp.h"
#include "zdsp/core/fast_math.h"
#include "zdsp/core/truncate.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace zdsp::peaklimiter {

float peak_hold::next(float input_db) {
    if (points_left < 1)
        level_db = 0.0F;
    else
        --points_left;
    if (level_db <= input_db)
        *this = {input_db, k_points};
    return level_db;
}

float shaped_hold::next(std::int32_t length, float inv_length) {
    points_left = std::max(points_left - 1, 0);
    if (points_left >= length)
        return level_db;
    const float elapsed = 1.0F - static_cast<float>(points_left) * inv_length;
    const float parabola = 1.0F - elapsed * elapsed;
    return level_db * parabola * parabola;
}

float fluctuation_meter::next(float level_db, float power_smoothing, float deviation_smoothing) {
    power += power_smoothing * ((level_db * level_db + 1e-8F) - power);
    const float distance = std::sqrt(std::max(power, 0.0F)) - level_db;
    deviation += deviation_smoothing * (distance * distance - deviation);
    return std::sqrt(std::max((deviation + 1e-9F) / (power + 1e-9F), 0.0F));
}

namespace {

constexpr float k_power_smoothing_ms = 200.0F;
constexpr float k_deviation_smoothing_ms = 20.0F;
constexpr float k_shortest_hold_ms = 17.0F;
constexpr float k_log2_of_10 = 3.321928F;
/// Leaves room to double a length.
constexpr std::int32_t k_longest_hold_points = 1 << 29;

/// The logarithm of what a one-pole smoother keeps of its state in one point.
float decay_exponent(float time_ms, float point_rate) {
    return -1000.0F / (std::numeric_limits<float>::epsilon() + point_rate * std::fmax(time_ms, 0.0F));
}

float smoothing_coefficient(float time_ms, float point_rate) {
    return 1.0F - std::exp(decay_exponent(time_ms, point_rate));
}

std::int32_t whole_points(float time_ms, float point_rate) {
    return std::clamp(truncate_to<std::int32_t>(0.5F + time_ms / 1000.0F * point_rate), 1,
                      k_longest_hold_points);
}

/// The hold and release of one block, after the transience has shortened them.
struct block_timing {
    std::int32_t hold_points;
    float inv_hold_points;
    float release_exponent;
    bool backs_up_hold;

    block_timing(const zdsp_peak_envelope& envelope, float transience) {
        const auto& timing = envelope.timing;
        const float scale = 1.0F - 0.95F * std::fmin(std::fmax(transience, 0.0F), 1.0F);
        const auto scaled = truncate_to<std::int32_t>(scale * static_cast<float>(timing.hold_points));
        hold_points = std::min(std::max(scaled, timing.shortest_hold_points), timing.hold_points);
        inv_hold_points = 1.0F / static_cast<float>(hold_points);
        release_exponent = timing.release_exponent / std::max(scale, 0.25F);
        backs_up_hold = scale < 0.9F;
    }
};

/// A new peak shows one point late, which is what the lookahead of two points expects.
float next_held_db(zdsp_peak_envelope::detector_state& state, float excess_db, const block_timing& block) {
    const float peak_db = state.peaks.next(excess_db);
    const float held_db = state.hold.next(block.hold_points, block.inv_hold_points);
    const float backing_db = state.backing_hold.next(2 * block.hold_points, 0.5F * block.inv_hold_points);
    if (held_db <= peak_db) {
        state.hold = {peak_db, block.hold_points + 1};
        if (held_db < backing_db)
            state.backing_hold = {};
    }
    if (block.backs_up_hold && backing_db < peak_db && state.previous_peak_db <= peak_db)
        state.backing_hold = {peak_db, 2 * block.hold_points};
    state.previous_peak_db = peak_db;
    return std::max(held_db, backing_db);
}

float next_reduction_db(zdsp_peak_envelope& envelope, float excess_db, const block_timing& block) {
    const auto& timing = envelope.timing;
    auto& state = envelope.state;

    // A steady reduction is released slowly, which keeps distortion low; a fluctuating one quickly.
    const float held_db = next_held_db(state, excess_db, block);
    const float fluctuation =
        state.fluctuation.next(held_db, timing.power_smoothing, timing.deviation_smoothing);
    const auto retained = std::bit_cast<float>(
        zdsp_fast_exp2_bits(fluctuation * block.release_exponent / std::numbers::ln2_v<float>));
    state.fast_envelope_db =
        std::max(state.fast_envelope_db + (1.0F - retained) * (held_db - state.fast_envelope_db), held_db);

    state.slow_level_db += timing.slow_smoothing * (excess_db - state.slow_level_db);
    const float sustained_db = std::max(state.slow_level_db - timing.breakpoint_db, 0.0F);
    state.slow_envelope_db = std::max(
        state.slow_envelope_db + timing.slow_release * (sustained_db - state.slow_envelope_db), sustained_db);

    state.reduction_db +=
        timing.attack * (std::max(state.fast_envelope_db, state.slow_envelope_db) - state.reduction_db);
    return state.reduction_db;
}

} // namespace
} // namespace zdsp::peaklimiter

using namespace zdsp::peaklimiter;

std::uint32_t zdsp_peak_envelope_get_memory_size() {
    return sizeof(zdsp_peak_envelope);
}

std::int32_t zdsp_peak_envelope_prepare(zdsp_peak_envelope* envelope, float sample_rate, std::int32_t factor,
                                        const zdsp_peak_limiter_settings* settings) {
    if (factor < 1)
        return -1;
    const float rate = sample_rate / static_cast<float>(factor);
    envelope->factor = factor;
    envelope->timing = {.hold_points = whole_points(settings->hold_ms, rate),
                        .shortest_hold_points = whole_points(k_shortest_hold_ms, rate),
                        .breakpoint_db = settings->slow_breakpoint_db,
                        .slow_smoothing = smoothing_coefficient(settings->slow_smoother_ms, rate),
                        .slow_release = smoothing_coefficient(settings->slow_release_ms, rate),
                        .attack = smoothing_coefficient(settings->attack_ms, rate),
                        .power_smoothing = smoothing_coefficient(k_power_smoothing_ms, rate),
                        .deviation_smoothing = smoothing_coefficient(k_deviation_smoothing_ms, rate),
                        .release_exponent = decay_exponent(settings->release_ms, rate)};
    envelope->state = {};
    return 0;
}

void zdsp_peak_envelope_reset(zdsp_peak_envelope* envelope) {
    envelope->state = {};
    envelope->last_gain = 1.0F;
}

void zdsp_peak_envelope_process(zdsp_peak_envelope* envelope, const float* signal, float* gains,
                                std::int32_t num_frames, float transience) {
    const block_timing block(*envelope, transience);
    const std::int32_t factor = envelope->factor;
    std::int32_t start = 0;
    for (; start + factor <= num_frames; start += factor) {
        const float level_db =
            zdsp_fast_log2_fine(zdsp_vec_max_abs(signal + start, factor)) * zdsp::k_db_per_log2_gain;
        const float reduction_db =
            next_reduction_db(*envelope, std::max(level_db - envelope->threshold_db, 0.0F), block);
        const float gain = zdsp_fast_exp2_fine(reduction_db * -k_log2_of_10 / 20.0F);
        zelvo::GainRamp::between(envelope->last_gain, gain, factor).fill(gains + start, factor);
        envelope->last_gain = gain;
    }
    std::fill(gains + start, gains + num_frames, envelope->last_gain);
}
