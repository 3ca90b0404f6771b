/*
 * Holds the gains the curve has reached and turns them into one filter section per band. Whatever
 * moves a gain ends in `design`, which redoes all sections, because a boost in one band lowers the
 * others too. After `prepare` the sections still belong to the old layout until `restart` designs
 * them anew.
 */
#include "zdsp/modules/eq/graphic_equalizer.h"

#include "zdsp/core/biquad_design.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zdsp::eq {
namespace {

constexpr float k_glide_db_per_second = 60.0f;
/// The share of the mean boost that is taken off every band, to keep headroom.
constexpr float k_compensated_share = 0.75f;
// The remaining coefficients are zero, so the output equals the input.
constexpr std::array<float, k_biquad_coefficients> k_unity_section{1.0f};

} // namespace

void graphic_equalizer::prepare(std::span<const float> custom_frequencies, std::int32_t sample_rate) {
    layout_ = lay_out_bands(custom_frequencies, sample_rate);
    sample_rate_ = sample_rate;
}

void graphic_equalizer::restart(const band_gains& gains) {
    gains_ = gains;
    design();
    cascade_.start(num_bands());
}

void graphic_equalizer::jump_to(const band_gains& gains) {
    if (gains == gains_)
        return;
    gains_ = gains;
    design();
}

bool graphic_equalizer::glide_towards(const band_gains& targets, std::int32_t num_frames) {
    // Before the first prepare there is no rate to divide by.
    if (sample_rate_ < 1)
        return false;
    const float max_step =
        k_glide_db_per_second * static_cast<float>(num_frames) / static_cast<float>(sample_rate_);
    bool moved = false;
    for (int k = 0; k < num_bands(); ++k) {
        const float distance = targets[k] - gains_[k];
        if (std::abs(distance) < std::numeric_limits<float>::epsilon())
            continue;
        // The last step lands exactly on the target instead of overshooting. At 48000 Hz a block
        // of 480 frames allows 0.6 dB, so a gain going from 0 to 1 dB passes 0.6 and then arrives.
        gains_[k] =
            std::abs(distance) <= max_step ? targets[k] : gains_[k] + std::copysign(max_step, distance);
        moved = true;
    }
    if (moved)
        design();
    return moved;
}

// A weighted mean in which cuts count as 0. With every band at +8 dB it yields 6 dB, which leaves
// 2 dB in each.
float graphic_equalizer::boost_compensation_db() const {
    float weighted_boosts = 0.0f;
    float total_weight = 0.0f;
    for (int k = 0; k < num_bands(); ++k) {
        weighted_boosts += std::max(gains_[k], 0.0f) * layout_.bands[k].weight;
        total_weight += layout_.bands[k].weight;
    }
    return num_bands() > 0 ? k_compensated_share * weighted_boosts / total_weight : 0.0f;
}

void graphic_equalizer::design() {
    const float compensation_db = boost_compensation_db();
    for (int k = 0; k < num_bands(); ++k) {
        zdsp_iir_filter_parameters filter = layout_.bands[k].filter;
        filter.gaindb = gains_[k] - compensation_db;
        // A design that returns 0 is replaced by a section that passes the sound, so no
        // coefficients of an earlier design stay in use.
        if (zdsp_biquad_design(&filter, sample_rate_, cascade_.section(k)) == 0)
            std::ranges::copy(k_unity_section, cascade_.section(k));
    }
}

} // namespace zdsp::eq
