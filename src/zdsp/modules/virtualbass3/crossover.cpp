/*
 * Cuts the low-rate bass into one, two or three bands with a tree of filters that works in the
 * caller's band buffers. The input is low-passed into band 0, then each split moves the upper part
 * of band 0 to the next buffer. With three bands, the top one also passes an all-pass so that the
 * bands stay in phase and can be summed. Settings and rate may arrive separately; the filters are
 * designed once the rate is known.
 */
#include "zdsp/modules/virtualbass3/crossover.h"

#include "zdsp/core/biquad_design.h"
#include "zdsp/core/memory_carver.h"

#include <algorithm>

using namespace zdsp::virtualbass3;

namespace {

constexpr float k_band_ratio = 1.6245048f; // 0.7 octaves
constexpr float k_lowest_fundamental_hz = 10.0f;

enum class pass { low, high };

// A NaN fundamental fails the comparison and is refused.
bool is_valid(const zdsp_virtualbass3_crossover_settings& settings) {
    return settings.num_bands >= 1 && settings.num_bands <= k_max_bands &&
           settings.highest_fundamental_hz >= k_lowest_fundamental_hz;
}

// Two identical second-order Butterworth sections in series. Each is 3 dB down at the corner, so
// the pair is 6 dB down and the two halves of a split add up in phase to full level.
void design_linkwitz_riley(fourth_order_filter& filter, pass kind, float corner_hz, float sample_rate) {
    zdsp_butterworth_design(2, kind == pass::high ? 1 : 0, filter.section(0), sample_rate, corner_hz);
    std::copy_n(filter.section(0), zdsp::k_biquad_coefficients, filter.section(1));
}

void design_split(zdsp_virtualbass3_crossover::split& split, float corner_hz, float sample_rate) {
    design_linkwitz_riley(split.lowpass, pass::low, corner_hz, sample_rate);
    design_linkwitz_riley(split.highpass, pass::high, corner_hz, sample_rate);
}

/// The two halves of a Linkwitz-Riley split sum to the second-order all-pass that has their poles.
void design_allpass(fourth_order_filter& filter, const float* pole_section) {
    // The numerator is the denominator 1, -c1, -c2 in reverse order, which gives unit gain at
    // every frequency and changes only the phase. The second section passes its input through.
    const float c1 = pole_section[3];
    const float c2 = pole_section[4];
    filter.coefficients = {-c2, -c1, 1.0f, c1, c2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
}

// Without a rate nothing is designed, and the stored settings wait for set_rate. For a top of 150
// Hz the corners are 150, 92.3 and 56.8 Hz. Only the filters that the band count uses are
// designed.
void zdsp_virtualbass3_crossover_design(zdsp_virtualbass3_crossover& crossover) {
    if (crossover.sample_rate < 1)
        return;
    const auto sample_rate = static_cast<float>(crossover.sample_rate);
    const float top_hz = crossover.settings.highest_fundamental_hz;
    const float upper_hz = top_hz / k_band_ratio;

    design_linkwitz_riley(crossover.bass_lowpass, pass::low, top_hz, sample_rate);
    if (crossover.settings.num_bands >= 2)
        design_split(crossover.upper, upper_hz, sample_rate);
    if (crossover.settings.num_bands == 3) {
        design_split(crossover.lower, upper_hz / k_band_ratio, sample_rate);
        // Either half of the lower split would do, since its low-pass and high-pass share their
        // poles.
        design_allpass(crossover.allpass, crossover.lower.lowpass.section(0));
    }
}

/// Moves the upper part of `low` into `high`.
void run_split(zdsp_virtualbass3_crossover::split& split, float* low, float* high, std::int32_t num_frames) {
    // The high-pass must run first, because the low-pass then overwrites `low` in place.
    split.highpass.process(low, high, num_frames);
    split.lowpass.process(low, low, num_frames);
}

zdsp_virtualbass3_crossover* carve_crossover(zdsp::memory_carver& carver) {
    return carver.take<zdsp_virtualbass3_crossover>();
}

} // namespace

std::uint32_t zdsp_virtualbass3_crossover_get_memory_size() {
    return zdsp::measure(carve_crossover);
}

zdsp_status zdsp_virtualbass3_crossover_init(zdsp_virtualbass3_crossover** handle, std::int8_t** running,
                                             const zdsp_virtualbass3_crossover_settings* settings) {
    if (!is_valid(*settings))
        return ZDSP_ERR_CHANNELS;
    *handle = zdsp::place(running, carve_crossover);
    (*handle)->settings = *settings;
    return ZDSP_OK;
}

zdsp_status zdsp_virtualbass3_crossover_set_rate(zdsp_virtualbass3_crossover* crossover,
                                                 std::int32_t sample_rate) {
    if (sample_rate < 1)
        return ZDSP_ERR_CHANNELS;
    crossover->sample_rate = sample_rate;
    zdsp_virtualbass3_crossover_design(*crossover);
    return ZDSP_OK;
}

// Swaps the design without calling the reset, so the signal runs on through a change of settings.
zdsp_status zdsp_virtualbass3_crossover_update(zdsp_virtualbass3_crossover* crossover,
                                               const zdsp_virtualbass3_crossover_settings* settings) {
    if (!is_valid(*settings))
        return ZDSP_ERR_CHANNELS;
    crossover->settings = *settings;
    zdsp_virtualbass3_crossover_design(*crossover);
    return ZDSP_OK;
}

void zdsp_virtualbass3_crossover_process(zdsp_virtualbass3_crossover* crossover, float* band0, float* band1,
                                         float* band2, const float* input, std::int32_t num_frames) {
    crossover->bass_lowpass.process(input, band0, num_frames);
    if (crossover->settings.num_bands >= 2)
        run_split(crossover->upper, band0, band1, num_frames);
    if (crossover->settings.num_bands == 3) {
        // The top band has to leave band1 before the lower split writes the middle band there.
        crossover->allpass.process(band1, band2, num_frames);
        run_split(crossover->lower, band0, band1, num_frames);
    }
}

void zdsp_virtualbass3_crossover_reset(zdsp_virtualbass3_crossover* crossover) {
    // Clears all six filters whatever the band count, so that splits not in use keep no old
    // signal.
    for (fourth_order_filter* filter :
         {&crossover->bass_lowpass, &crossover->upper.lowpass, &crossover->upper.highpass,
          &crossover->lower.lowpass, &crossover->lower.highpass, &crossover->allpass})
        filter->reset();
}
