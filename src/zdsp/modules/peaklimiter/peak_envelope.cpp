/*
 * Turns a signal into a smoothed gain curve that pulls its peaks down to a threshold. Each point
 * of `factor` samples yields one peak level, whose excess in dB passes through the holds, the
 * releases and the attack to give a reduction, and the gain then ramps linearly to the new value.
 * Preparing derives the timing from the settings and must come before processing. The detector
 * state and the last gain carry over from block to block, so consecutive blocks join without a
 * step.
 */
#include "zdsp/modules/peaklimiter/peak_envelope.h"

#include "support/GainRamp.h"
#include "zdsp/core/fast_math.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/core/truncate.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace zdsp::peaklimiter {
namespace {

constexpr float k_shortest_hold_ms = 17.0f;
constexpr float k_log2_of_10 = 3.321928f;
/// Leaves room to double a length.
constexpr std::int32_t k_longest_hold_points = 1 << 29;

// Adding 0.5 before truncating rounds to the nearest point. At 3000 points per second, 50 ms gives
// 150 points and 17 ms gives 51. The lower bound keeps a hold time of 0 at one point.
std::int32_t whole_points(float time_ms, float point_rate) {
    return std::clamp(truncate_to<std::int32_t>(0.5f + time_ms / 1000.0f * point_rate), 1,
                      k_longest_hold_points);
}

/// The hold and release of one block, after the transience has shortened them.
struct block_timing {
    std::int32_t hold_points;
    float release_exponent;
    bool backs_up_hold;

    block_timing(const zdsp_peak_envelope& envelope, float transience) {
        const auto& timing = envelope.timing;
        // The scale runs from 1 at a transience of 0 down to 0.05 at 1. A NaN counts as 0, because
        // `fmax` returns its other argument.
        const float scale = 1.0f - 0.95f * std::fmin(std::fmax(transience, 0.0f), 1.0f);
        const auto scaled = truncate_to<std::int32_t>(scale * static_cast<float>(timing.hold_points));
        // The outer minimum matters when the configured hold is already below the shortest one: 30
        // points stay 30 and are not raised to 51. With 150 points and a scale of 0.05, the 7
        // scaled points become 51.
        hold_points = std::min(std::max(scaled, timing.shortest_hold_points), timing.hold_points);
        // The floor of 0.25 limits the change in the release to a factor of four, however small
        // the scale gets.
        release_exponent = timing.release_exponent / std::max(scale, 0.25f);
        backs_up_hold = scale < 0.9f;
    }
};

/// A new peak shows one point late, which is what the lookahead of two points expects.
float next_held_db(zdsp_peak_envelope::detector_state& state, float excess_db, const block_timing& block) {
    const float peak_db = state.peaks.next(excess_db);
    const float held_db = state.hold.next(block.hold_points);
    const float backing_db = state.backing_hold.next(2 * block.hold_points);
    // The old held value has been read by now and is still what gets returned, which causes the
    // late point. An equal peak also counts as new and restarts the hold at its full length.
    if (held_db <= peak_db) {
        state.hold = {peak_db, block.hold_points + 1};
        if (held_db < backing_db)
            state.backing_hold = {};
    }
    // The backing hold starts only at a peak that is not falling and that exceeds what it already
    // holds.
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
    // This is e to the power of fluctuation times exponent, computed as a power of two. With no
    // fluctuation the result is about 1, so the fast envelope hardly releases.
    const auto retained = std::bit_cast<float>(
        zdsp_fast_exp2_bits(fluctuation * block.release_exponent / std::numbers::ln2_v<float>));
    const float fast_db = state.fast.next(held_db, 1.0f - retained);
    // The slow path takes the raw excess, not the held one.
    const float slow_db = state.slow.next(excess_db, timing.slow);

    // The attack smooths the larger of the two envelopes, both rising and falling. With a
    // coefficient of 0.5 and a target of 6 dB, the reduction goes 0, 3, 4.5.
    state.reduction_db += timing.attack * (std::max(fast_db, slow_db) - state.reduction_db);
    return state.reduction_db;
}

} // namespace
} // namespace zdsp::peaklimiter

using namespace zdsp;
using namespace zdsp::peaklimiter;

std::uint32_t zdsp_peak_envelope_get_memory_size() {
    return sizeof(zdsp_peak_envelope);
}

std::int32_t zdsp_peak_envelope_prepare(zdsp_peak_envelope* envelope, float sample_rate, std::int32_t factor,
                                        const zdsp_peak_limiter_settings* settings) {
    if (factor < 1)
        return -1;
    // Time constants are counted in points, so the rate is points per second: 48000 Hz with a
    // factor of 16 gives 3000.
    const float rate = sample_rate / static_cast<float>(factor);
    envelope->factor = factor;
    envelope->timing = {.hold_points = whole_points(settings->hold_ms, rate),
                        .shortest_hold_points = whole_points(k_shortest_hold_ms, rate),
                        .slow = {.breakpoint_db = settings->slow_breakpoint_db,
                                 .smoothing = smoothing_coefficient(settings->slow_smoother_ms, rate),
                                 .release = smoothing_coefficient(settings->slow_release_ms, rate)},
                        .attack = smoothing_coefficient(settings->attack_ms, rate),
                        .power_smoothing = smoothing_coefficient(fluctuation_meter::k_power_ms, rate),
                        .deviation_smoothing = smoothing_coefficient(fluctuation_meter::k_deviation_ms, rate),
                        .release_exponent = decay_exponent(settings->release_ms, rate)};
    envelope->state = {};
    return 0;
}

void zdsp_peak_envelope_reset(zdsp_peak_envelope* envelope) {
    envelope->state = {};
    envelope->last_gain = 1.0f;
}

void zdsp_peak_envelope_process(zdsp_peak_envelope* envelope, const float* signal, float* gains,
                                std::int32_t num_frames, float transience) {
    const block_timing block(*envelope, transience);
    const std::int32_t factor = envelope->factor;
    std::int32_t start = 0;
    for (; start + factor <= num_frames; start += factor) {
        const float level_db =
            zdsp_fast_log2_fine(zdsp_vec_max_abs(signal + start, factor)) * zdsp::k_db_per_log2_gain;
        // A level below the threshold counts as no excess, so the gain never rises above 1 on its
        // account.
        const float reduction_db =
            next_reduction_db(*envelope, std::max(level_db - envelope->threshold_db, 0.0f), block);
        // Equals 10 to the power of -reduction / 20; a reduction of 6 dB gives a gain of about
        // 0.5.
        const float gain = zdsp_fast_exp2_fine(reduction_db * -k_log2_of_10 / 20.0f);
        zelvo::GainRamp::between(envelope->last_gain, gain, factor).fill(gains + start, factor);
        envelope->last_gain = gain;
    }
    // With 40 frames and a factor of 16, two points are measured and the last 8 frames repeat the
    // second gain.
    std::fill(gains + start, gains + num_frames, envelope->last_gain);
}
