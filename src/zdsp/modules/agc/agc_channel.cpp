/*
 * Follows one channel's peak level from block to block and moves a gain so that level plus gain
 * approaches the target. The block's peak passes through a hold, a linear decay and a one-pole
 * smoother, and the result sets the direction and speed of the next gain step. Times in
 * milliseconds are turned into per-block values, which are derived again whenever the settings or
 * the format change.
 */
#include "zdsp/modules/agc/agc_channel.h"

#include "zdsp/core/truncate.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

/// Levels stay within this, so that neither silence nor an infinite sample can poison the estimate.
constexpr float k_level_range_db = 240.0f;
constexpr float k_decay_per_release_time_db = 3.0f;
// Added to the scaled rate, so the gain keeps creeping when the error is close to zero, and the
// top speed is the set maximum plus this.
constexpr float k_slowest_db_per_second = 0.2f;
/// The error from which the gain moves at its full rate.
constexpr float k_full_rate_error_db = 10.0f;

/// In the order of their field numbers, from 1.
constexpr std::array k_fields{&zdsp_core_agc_state::target_level_db,
                              &zdsp_core_agc_state::max_gain_change_rate_db_per_sec,
                              &zdsp_core_agc_state::max_gain_reduction_db,
                              &zdsp_core_agc_state::release_ms,
                              &zdsp_core_agc_state::attack_ms,
                              &zdsp_core_agc_state::max_gain_boost_db,
                              &zdsp_core_agc_state::freeze_level_db,
                              &zdsp_core_agc_state::hold_time_ms};

// With 256 frames at 48 kHz a block lasts 5.33 ms: a release of 45 ms then gives 0.36 dB a block,
// an attack of 3 ms a coefficient of 0.83, and a hold of 4.8 ms rounds from 0.9 to 1 block.
void derive_block_times(zdsp_agc_channel& channel) {
    // Written as a negation so that a NaN rate is turned away along with zero and negative ones.
    if (!(channel.sample_rate > 0.0f))
        return;
    const zdsp_core_agc_state& parameters = channel.parameters;
    const auto frames = static_cast<float>(channel.frame_size);
    const float block_ms = 1000.0f * frames / channel.sample_rate;
    // A release of zero gives an infinite step, which drops the decaying peak straight onto the
    // held one.
    channel.release_step_db = parameters.release_ms > 0.0f
                                  ? k_decay_per_release_time_db * block_ms / parameters.release_ms
                                  : std::numeric_limits<float>::infinity();
    channel.attack_coefficient =
        parameters.attack_ms > 0.0f ? 1.0f - std::exp(-block_ms / parameters.attack_ms) : 1.0f;
    channel.hold_blocks = zdsp::truncate_to<std::int32_t>(
        channel.sample_rate * std::max(parameters.hold_time_ms, 0.0f) / frames / 1000.0f + 0.5f);
}

float peak_level_db(const float* samples, std::int32_t count) {
    const float peak = count > 0 ? zdsp_vec_max_abs(samples, count) : 0.0f;
    const float level_db = 20.0f * std::log10(peak) + std::numeric_limits<float>::epsilon();
    // Silence gives minus infinity and ends up at -240 dB. The inner fmax also turns a NaN into
    // -240, so the order of the two calls matters.
    return std::fmin(std::fmax(level_db, -k_level_range_db), k_level_range_db);
}

void track_level(zdsp_agc_channel& channel, float level_db) {
    const bool is_new_peak = level_db >= channel.held_peak_db;
    // With hold_blocks at 3, a peak outlasts two quieter blocks and the third replaces it. An
    // equal level starts the hold afresh.
    channel.hold_counter = is_new_peak ? channel.hold_blocks : std::max(channel.hold_counter - 1, 0);
    if (is_new_peak || channel.hold_counter == 0)
        channel.held_peak_db = level_db;

    channel.decaying_peak_db =
        std::max(channel.decaying_peak_db - channel.release_step_db, channel.held_peak_db);
    channel.smoothed_level_db +=
        channel.attack_coefficient * (channel.decaying_peak_db - channel.smoothed_level_db);
}

// Divides by the sample rate, so the channel must be prepared first. An error of 5 dB at a maximum
// of 3 dB a second moves the gain at 0.2 + 3 * 0.5 = 1.7 dB a second.
void steer_gain(zdsp_agc_channel& channel, std::int32_t num_frames) {
    const zdsp_core_agc_state& parameters = channel.parameters;
    const float error_db = channel.smoothed_level_db + channel.gain_db - parameters.target_level_db;
    const float urgency = std::min(std::abs(error_db) / k_full_rate_error_db, 1.0f);
    const float db_per_second =
        k_slowest_db_per_second + parameters.max_gain_change_rate_db_per_sec * urgency;
    const float step_db = db_per_second * static_cast<float>(num_frames) / channel.sample_rate;
    const float moved_db = channel.gain_db + (error_db > 0.0f ? -step_db : step_db);
    // The reduction limit is applied last and wins if the two limits cross.
    channel.gain_db =
        std::fmax(std::fmin(moved_db, parameters.max_gain_boost_db), -parameters.max_gain_reduction_db);
}

} // namespace

void zdsp_agc_channel_prepare(zdsp_agc_channel* channel, float sample_rate, std::int32_t frame_size) {
    channel->sample_rate = sample_rate;
    channel->frame_size = frame_size;
    derive_block_times(*channel);
}

// Clears levels and gain but keeps the settings and block times. The level restarts at 0 dB, not
// at silence, and decays from there.
void zdsp_agc_channel_reset(zdsp_agc_channel* channel) {
    channel->held_peak_db = 0.0f;
    channel->hold_counter = 0;
    channel->decaying_peak_db = 0.0f;
    channel->smoothed_level_db = 0.0f;
    channel->gain_db = 0.0f;
}

void zdsp_agc_channel_set_parameters(zdsp_agc_channel* channel, const zdsp_core_agc_state* parameters) {
    channel->parameters = *parameters;
    derive_block_times(*channel);
}

void zdsp_agc_channel_set_float_param(zdsp_agc_channel* channel, zdsp_param_address address, float value) {
    const std::uint32_t id = zdsp_param_address_id(address);
    // Field numbers start at 1, so id 3 picks k_fields[2]; an address outside the table is
    // ignored.
    if (zdsp_param_address_index(address) != 0 || id < 1 || id > k_fields.size())
        return;
    channel->parameters.*k_fields[id - 1] = value;
    derive_block_times(*channel);
}

void zdsp_agc_channel_compute_gain(zdsp_agc_channel* channel, const float* samples, float* gain_db,
                                   std::int32_t count) {
    const float level_db = peak_level_db(samples, count);
    track_level(*channel, level_db);
    // Tests the block's own peak, not the smoothed level, so the gain freezes at the first quiet
    // block while the tracked level goes on falling.
    if (level_db > channel->parameters.freeze_level_db)
        steer_gain(*channel, count);
    *gain_db = channel->gain_db;
}
