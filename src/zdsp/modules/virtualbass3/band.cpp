/*
 * Turns one low-rate bass band into a series of its harmonics. Each block is first delayed and its
 * timing tracked; generate_base then writes a first series into the output, and the chain of units
 * rewrites that same buffer in place, one unit after another. Detectors supply the reciprocal
 * levels that keep each product in proportion to the band. Init only places the band and stores
 * its settings, so set_rate must come before processing: it fixes the block length and designs the
 * stages.
 */
#include "zdsp/modules/virtualbass3/band.h"

#include "zdsp/core/delay.h"
#include "zdsp/core/memory_carver.h"
#include "zdsp/modules/virtualbass3/detector.h"
#include "zdsp/modules/virtualbass3/filter_lanes.h"

#include <cmath>
#include <numbers>
#include <optional>

using namespace zdsp::virtualbass3;

namespace {

// Units in the chain, by band index. The base stage works one order above the chain, so a region
// of 100 Hz asks for fundamentals from 100 / 5 = 20 Hz in band 1 and 100 / 3 = 33.3 Hz in band 2.
// The first entry must stay the largest, because it sizes the units array.
constexpr std::array<std::int32_t, k_max_bands> k_units_of_band{7, 4, 2};
// Must hold the longest delay that zdsp_virtualbass3_band_design sets, which is 11 samples.
constexpr std::int32_t k_lookahead_capacity = 16;
constexpr float k_lowest_highpass_hz = 15.0f;

/// The signals that a unit high-passes.
enum unit_lane { k_fundamental, k_above_slope, k_product };

struct harmonic_unit {
    zdsp_virtualbass3_detector detector;
    filter_lanes highpasses;
};

/// What every stage of a band reads during a block.
struct band_block {
    const float* input;
    // The input after the lookahead delay, so that levels measured on `input` lead the samples
    // they scale.
    low_block delayed;
    detector_timing timing;
    std::int32_t num_frames;
};

} // namespace

struct zdsp_virtualbass3_band {
    zdsp_virtualbass3_band_settings settings;
    /// Both 0 until set.
    std::int32_t sample_rate;
    std::int32_t num_frames;
    float slope_weight;
    float feedback_gain;

    zdsp_delay* lookahead;
    period_tracker tracker;
    zdsp_virtualbass3_detector base_detector;
    fourth_order_filter base_highpass;
    // The last sample that generate_base wrote, kept so that the feedback runs on across blocks.
    float fed_back;
    // Sized for the lowest band; the other bands use only the first 4 or 2.
    std::array<harmonic_unit, k_units_of_band[0]> units;
};

namespace {

// A NaN is refused too, since every ordered comparison with it is false. The index must pass here
// before it selects an entry of k_units_of_band.
bool is_valid(const zdsp_virtualbass3_band_settings& settings) {
    const auto within = [](float value, float low, float high) { return value >= low && value <= high; };
    return settings.index >= 0 && settings.index < k_max_bands && within(settings.width_ratio, 1, 2) &&
           within(settings.harmonic_region_hz, 10, 300) && within(settings.highest_fundamental_hz, 10, 300) &&
           within(settings.slope_db, 0, 30);
}

// Leaves out slope_db, which enters only slope_weight and feedback_gain, so a new slope needs no
// filter design and interrupts no state.
bool have_same_filters(const zdsp_virtualbass3_band_settings& a, const zdsp_virtualbass3_band_settings& b) {
    return a.index == b.index && a.width_ratio == b.width_ratio &&
           a.harmonic_region_hz == b.harmonic_region_hz &&
           a.highest_fundamental_hz == b.highest_fundamental_hz;
}

/// The bilinear transform, without pre-warping, of a high-pass with a little passband ripple.
/// Nothing for a cutoff that the rate cannot carry: the filter then stays as it is.
std::optional<fourth_order_filter> zdsp_virtualbass3_hp4_design(float cutoff_hz, float sample_rate) {
    static constexpr struct {
        float stiffness;
        float damping;
    } k_prototype[] = {{2.3629422f, 2.6321902f}, {1.0366269f, 0.4653608f}};

    if (cutoff_hz >= sample_rate / 2.0f)
        return std::nullopt;
    fourth_order_filter filter{};
    const float k = 2.0f * sample_rate;
    const float omega = 2.0f * std::numbers::pi_v<float> * cutoff_hz;
    for (int index = 0; index < fourth_order_filter::k_sections; ++index) {
        // The prototype's corner is scaled to omega: stiffness grows with its square, damping in
        // proportion.
        const float stiffness = k_prototype[index].stiffness * omega * omega;
        const float damping = k_prototype[index].damping * k * omega;
        const float a0 = stiffness + k * k + damping;
        float* section = filter.section(index);
        // The s² of the high-pass becomes the weights 1, -2, 1, a double zero at 0 Hz that blocks
        // any constant part.
        section[0] = section[2] = k * k / a0;
        section[1] = -2.0f * section[0];
        // The feedback weights carry their minus sign here because the filter's tick adds them.
        section[3] = -(2.0f * stiffness - 2.0f * k * k) / a0;
        section[4] = -(stiffness + k * k - damping) / a0;
    }
    return filter;
}

/// A unit of harmonic order h works on the fundamentals whose h-th harmonic reaches the region.
void design_unit(harmonic_unit& unit, std::int32_t order, const zdsp_virtualbass3_band_settings& settings,
                 float sample_rate) {
    const float region_hz = settings.harmonic_region_hz;
    const float fundamental_hz = region_hz / static_cast<float>(order);
    // With a region of 100 Hz, order 7 gives 14.3 Hz, which is raised to 15 Hz, and order 1 gives
    // 100 Hz.
    const float cutoff_hz = std::max(k_lowest_highpass_hz, fundamental_hz);
    // For a region of 100 Hz, a highest fundamental of 60 Hz, a width ratio of 1.5 and order 2,
    // this is the smaller of max(90, 50) and 100 / 1.5, so 66.7 Hz. The tiny addend prevents a
    // division by zero at order 1 and ratio 2; the second bound is then huge and the first one
    // wins.
    const float slope_cutoff_hz =
        std::min(std::max(settings.highest_fundamental_hz * settings.width_ratio, fundamental_hz),
                 region_hz / ((static_cast<float>(order + 1) - settings.width_ratio) + 1e-10f));

    unit.detector.design(order, region_hz, sample_rate);
    const auto design_lane = [&](unit_lane lane, float corner_hz) {
        if (const auto highpass = zdsp_virtualbass3_hp4_design(corner_hz, sample_rate))
            unit.highpasses.assign(lane, *highpass);
    };
    design_lane(k_fundamental, cutoff_hz);
    design_lane(k_above_slope, slope_cutoff_hz);
    design_lane(k_product, cutoff_hz);
}

void design_stages(zdsp_virtualbass3_band& band) {
    const auto sample_rate = static_cast<float>(band.sample_rate);
    const std::int32_t num_units = k_units_of_band[band.settings.index];
    // Orders fall along the chain: with seven units the first gets order 7 and the last order 1,
    // after a base stage of order 8.
    for (std::int32_t u = 0; u < num_units; ++u)
        design_unit(band.units[u], num_units - u, band.settings, sample_rate);

    const std::int32_t base_order = num_units + 1;
    const float region_hz = band.settings.harmonic_region_hz;
    const float cutoff_hz = std::max(region_hz / static_cast<float>(base_order), k_lowest_highpass_hz);
    band.base_detector.design(base_order, region_hz, sample_rate);
    // A new filter arrives with cleared state, while a refused cutoff keeps the present filter
    // together with its state.
    band.base_highpass = zdsp_virtualbass3_hp4_design(cutoff_hz, sample_rate).value_or(band.base_highpass);
}

void zdsp_virtualbass3_band_design(zdsp_virtualbass3_band& band, bool with_stages) {
    if (with_stages)
        design_stages(band);
    // At 0 dB the slope is 1, the weight 0 and the feedback 0.5; at about 6 dB they are 2, 1.73
    // and 0.33. Settings below 0 dB are refused, which keeps the argument of the root from going
    // negative.
    const float slope = std::pow(10.0f, band.settings.slope_db / 20.0f);
    band.slope_weight = std::sqrt(slope * slope - 1.0f);
    band.feedback_gain = 1.0f / (slope + 1.0f);
    zdsp_delay_set_delay(band.lookahead, band.sample_rate >= 3000 ? 11 : 10);
}

/// The band times its own normalised output, one sample late: a falling series of all harmonics.
void generate_base(zdsp_virtualbass3_band& band, const band_block& block, float* harmonics) {
    low_block inverse_envelope;
    band.base_detector.process(block.input, block.timing, inverse_envelope.data(), block.num_frames);

    fourth_order_filter highpass = band.base_highpass;
    float fed_back = band.fed_back;
    for (std::int32_t k = 0; k < block.num_frames; ++k) {
        // Dividing by the envelope makes the modulation follow the waveform and not its level;
        // without it, a doubled input would more than double the harmonics.
        const float modulation = fed_back * inverse_envelope[k] * band.feedback_gain;
        harmonics[k] = fed_back = highpass.tick(block.delayed[k] * (1.0f + modulation));
    }
    // The loop ran on local copies, so both must be written back or the next block would resume
    // from stale state.
    band.base_highpass = highpass;
    band.fed_back = fed_back;
}

/// Raises every harmonic by one order and, in all but the last unit, adds the fundamental afresh.
void zdsp_virtualbass3_unit_process(harmonic_unit& unit, const band_block& block, float slope_weight,
                                    bool is_last, float* harmonics) {
    const std::int32_t num_frames = block.num_frames;
    filter_lanes::block filtered;
    const auto unfiltered = [&](std::int32_t k) {
        return zelvo::simd::fromLanes(block.delayed[k], block.input[k], block.delayed[k] * harmonics[k],
                                      0.0f);
    };
    // Multiplying two signals also yields difference frequencies: a squared sine is half a
    // constant and half a tone at twice the frequency. The high-pass on the product removes such
    // low parts.
    unit.highpasses.process(unfiltered, filtered, num_frames);

    low_block level;
    for (std::int32_t k = 0; k < num_frames; ++k) {
        const float fundamental = filtered[k][k_fundamental];
        const float slope_term = slope_weight * filtered[k][k_above_slope];
        // A component well above both corners gives f² + (slope² - 1)f², so its level reads slope
        // times too high and the unit turns it down by that factor. The product terms are not
        // squared, since a product of two signals already scales like a square. The one with the
        // undelayed input raises the level ahead of an onset.
        level[k] =
            std::sqrt(fundamental * fundamental + slope_term * slope_term +
                      std::abs(0.1f * block.input[k] * harmonics[k]) + std::abs(filtered[k][k_product]));
    }
    low_block inverse_level;
    unit.detector.process(level.data(), block.timing, inverse_level.data(), num_frames);

    // The product scales with the square of the level and the reciprocal takes one factor out
    // again. The last unit adds no fundamental, so the output holds only what has been through a
    // multiplication.
    for (std::int32_t k = 0; k < num_frames; ++k)
        harmonics[k] =
            filtered[k][k_product] * inverse_level[k] + (is_last ? 0.0f : filtered[k][k_fundamental]);
}

// Serves both to measure and to place, so the two cannot disagree on the layout. The band is
// written only while placing.
zdsp_virtualbass3_band* carve_band(zdsp::memory_carver& carver) {
    auto* band = carver.take<zdsp_virtualbass3_band>();
    zdsp_delay* lookahead = zdsp::carve_delay(carver, k_lookahead_capacity);
    if (carver.placing())
        band->lookahead = lookahead;
    return band;
}

} // namespace

std::uint32_t zdsp_virtualbass3_band_get_memory_size() {
    return zdsp::measure(carve_band);
}

zdsp_status zdsp_virtualbass3_band_init(zdsp_virtualbass3_band** handle, std::int8_t** running,
                                        const zdsp_virtualbass3_band_settings* settings) {
    if (!is_valid(*settings))
        return ZDSP_ERR_CHANNELS;
    *handle = zdsp::place(running, carve_band);
    (*handle)->settings = *settings;
    return ZDSP_OK;
}

zdsp_status zdsp_virtualbass3_band_set_rate(zdsp_virtualbass3_band* band, std::int32_t sample_rate,
                                            std::int32_t num_frames) {
    // The upper limit is the length of filter_lanes::block, which each unit fills on the stack.
    if (sample_rate < 1 || num_frames < 1 || num_frames > k_max_low_frames)
        return ZDSP_ERR_CHANNELS;
    band->sample_rate = sample_rate;
    band->num_frames = num_frames;
    zdsp_virtualbass3_band_design(*band, true);
    // Needed after the design, which leaves the lookahead, the tracker and the fed-back sample as
    // they were.
    zdsp_virtualbass3_band_reset(band);
    return ZDSP_OK;
}

zdsp_status zdsp_virtualbass3_band_update(zdsp_virtualbass3_band* band,
                                          const zdsp_virtualbass3_band_settings* settings) {
    if (!is_valid(*settings))
        return ZDSP_ERR_CHANNELS;
    // Has to be compared before the stored settings are overwritten.
    const bool filters_changed = !have_same_filters(band->settings, *settings);
    band->settings = *settings;
    // Until a rate is set the settings are only stored, and set_rate designs from them.
    if (band->sample_rate > 0)
        zdsp_virtualbass3_band_design(*band, filters_changed);
    return ZDSP_OK;
}

void zdsp_virtualbass3_band_process(zdsp_virtualbass3_band* band, float* output, const float* input) {
    band_block block{.input = input, .num_frames = band->num_frames};
    // The delayed block and the timing must be complete before the first stage reads them. The
    // units still read `input` after generate_base has filled `output`, which is why the arrays
    // must differ.
    zdsp_delay_process(band->lookahead, input, block.delayed.data(), block.num_frames);
    band->tracker.process(input, block.timing, block.num_frames, band->sample_rate);

    generate_base(*band, block, output);
    const std::int32_t num_units = k_units_of_band[band->settings.index];
    for (std::int32_t u = 0; u < num_units; ++u)
        zdsp_virtualbass3_unit_process(band->units[u], block, band->slope_weight, u == num_units - 1, output);
}

void zdsp_virtualbass3_band_reset(zdsp_virtualbass3_band* band) {
    zdsp_delay_clear(band->lookahead);
    band->tracker = {};
    band->base_detector.reset();
    band->base_highpass.reset();
    band->fed_back = 0.0f;
    // Clears the units beyond the current chain as well, so that none holds old signal if the band
    // index changes later.
    for (harmonic_unit& unit : band->units) {
        unit.detector.reset();
        unit.highpasses.reset();
    }
}

std::int32_t zdsp_virtualbass3_band_get_delay(const zdsp_virtualbass3_band* band) {
    return zdsp_delay_get_delay(band->lookahead);
}
