/*
 * Computes and applies the gain of a compressor, limiter or expander. The signal is taken in
 * points of `factor` samples: `detect` gives each point a level in dB, `levels_to_gains` turns the
 * levels into linear gains, and `interpolate_gains` ramps between them. For each block, compute
 * the gains before delaying the same arrays in place, then apply them, so that a gain can begin to
 * move before its peak comes out. Detector, envelope and last gain carry over between blocks,
 * while every setter ends in `recompute`.
 */
#include "zdsp/core/dynamics.h"

#include "support/GainRamp.h"
#include "zdsp/core/blob.h"
#include "zdsp/core/delay.h"
#include "zdsp/core/fast_math.h"
#include "zdsp/core/time_constants.h"
#include "zdsp/core/truncate.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zdsp::dynamics {

constexpr int k_max_channels = 2;
// In samples, for each lookahead line: 10 ms at 48 kHz.
constexpr std::int32_t k_line_capacity = 480;
/// A point must fit in a block, or no gain would ever be computed.
constexpr std::int32_t k_max_factor = 256;
// The curvature divides by the knee width, so it must not reach 0.
constexpr float k_narrowest_knee_db = 0.0001f;
// One over this vanishes beside 1 in float, so the slope is exactly 1 and the output stays at the
// threshold.
constexpr float k_limiter_ratio = 1e16f;
/// An expander smooths this less its reduction, so that its attack is the opening of the gate.
constexpr float k_expander_offset_db = 120.0f;
// Keeps the logarithm finite in silence. As a peak it is -100 dB; the RMS path adds it to the
// summed energy of a point instead.
constexpr float k_detector_floor = 1e-5f;
constexpr float k_unlinked_band_db = 20.0f;
// The natural logarithm of 10 over 20, so that exp gives 10^(dB / 20): -6 dB becomes 0.501.
constexpr float k_nepers_per_db = 0.115129255f;

/// NaN only if every sample is: in first place it would hide the others from `zdsp_vec_max_abs`.
static float largest_magnitude(const float* samples, int length) {
    for (; length > 1 && std::isnan(*samples); --length)
        ++samples;
    // The result is NaN when all samples are; `peak_db` copes with that.
    return length == 1 ? std::abs(*samples) : zdsp_vec_max_abs(samples, length);
}

/// Peak or smoothed mean square of a point's samples in all channels, in dB.
struct level_detector {
    float smoothing;
    float mean_square;

    static float peak_db(const float* const* channels, int num_channels, int start, int length) {
        // `std::max` keeps its first argument when the second is NaN, so a channel of nothing but
        // NaN leaves the peak alone. Swapping the arguments below would let NaN through.
        float peak = k_detector_floor;
        for (int c = 0; c < num_channels; ++c)
            peak = std::max(peak, largest_magnitude(channels[c] + start, length));
        return zdsp_fast_log2_fine(peak) * k_db_per_log2_gain;
    }

    float next_rms_db(const float* const* channels, int num_channels, int start, int length) {
        float energy = k_detector_floor;
        for (int c = 0; c < num_channels; ++c)
            for (int i = start; i < start + length; ++i)
                energy += channels[c][i] * channels[c][i];
        // Divides by samples times channels, so that the level depends on neither number. There
        // must be at least one channel, which `detect` ensures.
        const float mean = 1.0f / static_cast<float>(length * num_channels) * energy;
        // With a smoothing of 0.25, a kept 0.04 and a new mean of 0.08 give 0.05.
        const float smoothed = (1.0f - smoothing) * mean_square + mean * smoothing;
        // Infinity and NaN read as very loud, but are not kept: they would never decay, and outlive a reset.
        if (std::isfinite(smoothed))
            mean_square = smoothed;
        return power_db(smoothed);
    }

    static float power_db(float power) { return zdsp_fast_log2_fine(power) * k_db_per_log2_power; }
};

/// The reduction for a level beyond the threshold. The knee starts at the threshold, not below it.
struct static_curve {
    float knee_width_db;
    // The slope over twice the knee width, with which the parabola meets the line in both value
    // and steepness at the end of the knee.
    float knee_curvature;
    float slope;
    float max_reduction_db;

    float reduction_db(float excess_db) const {
        // With a ratio of 4 and a knee of 6 dB the slope is 0.75 and the curvature 0.0625. An
        // excess of 6 dB then gives 2.25 dB on either branch, and one of 10 dB gives 5.25 dB.
        const float reduction = excess_db <= knee_width_db ? excess_db * excess_db * knee_curvature
                                                           : (excess_db - 0.5f * knee_width_db) * slope;
        return std::min(reduction, max_reduction_db);
    }
};

/// Holds peaks, lets them fall at the release rate, and smooths the result at the attack rate.
struct envelope {
    // This and the two coefficients below are settings, counted in points rather than samples; the
    // other four fields are running state.
    std::int32_t hold_points;
    float release;
    float attack;

    std::int32_t hold_left;
    float held;
    float released;
    float smoothed;

    float next(float target) {
        // A target equal to the held one also restarts the hold. With 3 hold points, a peak counts
        // for its own point and the next two, and the third lower point replaces it; 0 and 1 both
        // let go at the next point.
        if (target >= held) {
            hold_left = hold_points;
            held = target;
        } else if (hold_left > 1) {
            --hold_left;
        } else {
            hold_left = 0;
            held = target;
        }
        // Rises at once to the held value but falls towards it by the release share. The attack
        // smoothing that follows acts on rises and falls alike.
        released = std::max(held, (1.0f - release) * released + release * held);
        smoothed += attack * (released - smoothed);
        return smoothed;
    }

    // Names only the settings, so the aggregate sets the running state to zero.
    void clear() { *this = {hold_points, release, attack}; }
};

struct gain_computer {
    float input_gain_db;
    float threshold_db;
    float makeup_db;
    /// +1 acts above the threshold and -1 below it; 0, until there is a rate, never acts.
    float direction;
    float offset_db;
    static_curve curve;
    envelope follower;

    // Advances the envelope by one point, so call it once per point and in order. The threshold
    // applies to the level after the input gain.
    float next_gain_db(float level_db) {
        const float excess_db = std::max((input_gain_db + level_db - threshold_db) * direction, 0.0f);
        // At a ratio of 4 with a very narrow knee, 10 dB beyond the threshold is a reduction of
        // about 7.5 dB. A compressor feeds 7.5 to the envelope, an expander 120 - 7.5 = 112.5.
        // Once settled, the next line turns either into -7.5 dB plus input gain and makeup.
        const float smoothed = follower.next(offset_db + direction * curve.reduction_db(excess_db));
        return input_gain_db + (makeup_db - direction * (smoothed - offset_db));
    }
};

} // namespace zdsp::dynamics

using namespace zdsp::dynamics;

struct zdsp_dynamics {
    std::int32_t sample_rate;
    zdsp_dynamics_light_parameters parameters;
    // Frame counts are divided by this, so it has to be valid before any parameters arrive.
    std::int32_t factor = 1;
    level_detector detector;
    gain_computer computer;
    // The linear gain reached at the end of the previous block, from which the next ramp starts.
    float last_gain;
    zdsp_delay* lookahead[k_max_channels];
    zdsp_dynamics_gain_callback callback;
    void* callback_context;
};

namespace {

void shape_curve(gain_computer& computer, const zdsp_dynamics_light_parameters& settings) {
    // Compared as a number because the field may hold one outside the enumeration. Such a mode
    // acts as a compressor with the given ratio.
    const std::uint32_t mode = zdsp::enum_number(settings.mode);
    const bool expands = mode == zdsp_dynamics_light_parameters_dmode_expander;
    computer.direction = expands ? -1.0f : 1.0f;
    computer.offset_db = expands ? k_expander_offset_db : 0.0f;

    const float ratio =
        mode == zdsp_dynamics_light_parameters_dmode_limiter ? k_limiter_ratio : settings.ratio;
    // A ratio of 0, below 0 or NaN gives a slope of 0 and thus no reduction.
    const float slope = ratio > 0.0f ? 1.0f - 1.0f / ratio : 0.0f;
    // `std::fmax` also replaces a NaN width by the narrowest knee.
    const float knee_width_db = std::fmax(settings.knee_width_dB, k_narrowest_knee_db);
    computer.curve = {knee_width_db, slope / (2.0f * knee_width_db), slope, settings.max_reduction_db};
}

// Derives the working values from the parameters and the rate, and must run after either changes.
// The envelope and detector states are kept, so settings can change while sound runs.
void recompute(zdsp_dynamics& dynamics) {
    const zdsp_dynamics_light_parameters& settings = dynamics.parameters;
    gain_computer& computer = dynamics.computer;
    dynamics.factor = std::clamp(settings.sidechain_subsampling_factor, 1, k_max_factor);
    computer.input_gain_db = settings.input_gain_db;
    computer.threshold_db = settings.threshold_db;
    computer.makeup_db = settings.makeup_db;
    // Time constants need a rate. Until one is set the direction stays 0, so just input gain and
    // makeup act; `zdsp_dynamics_set_sample_rate` runs this again.
    if (dynamics.sample_rate < 1)
        return;

    shape_curve(computer, settings);
    // Whole points per second: 48000 at a factor of 256 gives 187. The detector and the envelope
    // advance once per point, so their times are converted at this rate.
    const std::int32_t points_per_second = dynamics.sample_rate / dynamics.factor;
    const auto point_rate = static_cast<float>(points_per_second);
    dynamics.detector.smoothing = zdsp::smoothing_coefficient(settings.rms_smoothing_time_ms, point_rate);
    computer.follower.hold_points = zdsp::whole_steps(settings.hold_time_ms, point_rate);
    computer.follower.release = zdsp::smoothing_coefficient(settings.alpha_release_ms, point_rate);
    computer.follower.attack = zdsp::smoothing_coefficient(settings.alpha_attack_ms, point_rate);

    // The lines run on samples, so this uses the full rate. At 48 kHz the clamp below holds the
    // delay to 479 samples, just under 10 ms.
    const std::int32_t lookahead =
        zdsp::whole_steps(settings.lookahead_time_ms, static_cast<float>(dynamics.sample_rate));
    for (zdsp_delay* line : dynamics.lookahead)
        zdsp_delay_set_delay(line, std::clamp(lookahead, 0, k_line_capacity - 1));
}

void detect(zdsp_dynamics& dynamics, const float* const* channels, int num_channels, int num_points,
            float* levels_db) {
    const int factor = dynamics.factor;
    // Without channels the RMS mean would divide by zero, while the peak path simply returns its
    // floor.
    const bool uses_rms = dynamics.parameters.rms_mode != 0 && num_channels > 0;
    level_detector detector = dynamics.detector;
    for (int k = 0; k < num_points; ++k)
        levels_db[k] = uses_rms ? detector.next_rms_db(channels, num_channels, k * factor, factor)
                                : level_detector::peak_db(channels, num_channels, k * factor, factor);
    // Carries the smoothed mean square into the next block; in peak mode it is unchanged.
    dynamics.detector = detector;
}

/// Turns levels in dB into linear gains, in place.
void levels_to_gains(zdsp_dynamics& dynamics, float* points, int num_points) {
    gain_computer computer = dynamics.computer;
    for (int k = 0; k < num_points; ++k)
        points[k] = computer.next_gain_db(points[k]);
    dynamics.computer = computer;
    for (int k = 0; k < num_points; ++k)
        points[k] = std::exp(points[k] * k_nepers_per_db);
}

/// Ramps from point to point, meeting each gain exactly at its point's last sample.
void interpolate_gains(float* samples, int num_frames, int factor, float gain, const float* gains) {
    // Here each sample has a gain of its own, so there is nothing to ramp and `gain` is not used.
    if (factor == 1) {
        zdsp_vec_mul(samples, gains, samples, num_frames);
        return;
    }
    for (int k = 0; k < num_frames / factor; ++k, samples += factor) {
        // From a gain of 1 to 0.6 with a factor of 4 the step is -0.1: the ramp covers 0.9, 0.8
        // and 0.7, and the last sample takes 0.6 itself, so rounding does not build up from point
        // to point.
        const float step = (gains[k] - gain) / static_cast<float>(factor);
        zelvo::GainRamp{gain + step, step}.apply(samples, samples, factor - 1);
        gain = gains[k];
        samples[factor - 1] *= gain;
    }
    // Samples past the last whole point have no gain of their own and keep the latest one. A block
    // shorter than a point is scaled by the previous block's gain throughout.
    zdsp_vec_scale(samples, gain, samples, num_frames % factor);
}

// Null stands for a number that is not listed here. Lookahead, RMS mode and the subsampling factor
// are not, so they change through `zdsp_dynamics_set_parameters`.
float* float_field(zdsp_dynamics_light_parameters& settings, std::uint32_t number) {
    switch (number) {
    case zdsp_dynamics_light_parameters_alpha_release_ms_tag:
        return &settings.alpha_release_ms;
    case zdsp_dynamics_light_parameters_alpha_attack_ms_tag:
        return &settings.alpha_attack_ms;
    case zdsp_dynamics_light_parameters_hold_time_ms_tag:
        return &settings.hold_time_ms;
    case zdsp_dynamics_light_parameters_threshold_db_tag:
        return &settings.threshold_db;
    case zdsp_dynamics_light_parameters_max_reduction_db_tag:
        return &settings.max_reduction_db;
    case zdsp_dynamics_light_parameters_makeup_db_tag:
        return &settings.makeup_db;
    case zdsp_dynamics_light_parameters_ratio_tag:
        return &settings.ratio;
    case zdsp_dynamics_light_parameters_rms_smoothing_time_ms_tag:
        return &settings.rms_smoothing_time_ms;
    case zdsp_dynamics_light_parameters_input_gain_db_tag:
        return &settings.input_gain_db;
    case zdsp_dynamics_light_parameters_knee_width_dB_tag:
        return &settings.knee_width_dB;
    default:
        return nullptr;
    }
}

} // namespace

zdsp_dynamics* zdsp::carve_dynamics(memory_carver& carver) {
    auto* processor = carver.take<zdsp_dynamics>();
    // The lines follow the processor in memory. When only measuring, they are still carved for
    // their size, but there is no processor to store them in.
    for (int c = 0; c < k_max_channels; ++c) {
        zdsp_delay* line = carve_delay(carver, k_line_capacity);
        if (carver.placing())
            processor->lookahead[c] = line;
    }
    return processor;
}

std::uint32_t zdsp_dynamics_get_memory_size() {
    return zdsp::measure(zdsp::carve_dynamics);
}

std::int32_t zdsp_dynamics_init(zdsp_dynamics** handle, std::int8_t** running) {
    if (handle == nullptr)
        *running += zdsp_dynamics_get_memory_size();
    else
        *handle = zdsp::place(running, zdsp::carve_dynamics);
    return 0;
}

std::int32_t zdsp_dynamics_close() {
    return 0;
}

std::int32_t zdsp_dynamics_set_sample_rate(zdsp_dynamics* dynamics, std::int32_t sample_rate) {
    dynamics->sample_rate = sample_rate;
    recompute(*dynamics);
    return 0;
}

void zdsp_dynamics_set_parameters(zdsp_dynamics* dynamics, const zdsp_dynamics_light_parameters* parameters) {
    dynamics->parameters = *parameters;
    recompute(*dynamics);
}

void zdsp_dynamics_get_parameters(const zdsp_dynamics* dynamics, zdsp_dynamics_light_parameters* parameters) {
    *parameters = dynamics->parameters;
}

void zdsp_dynamics_set_float_param(zdsp_dynamics* dynamics, zdsp_param_address address, float value) {
    if (zdsp_param_address_index(address) != 0)
        return;
    const std::uint32_t id = zdsp_param_address_id(address);
    if (float* field = float_field(dynamics->parameters, id)) {
        *field = value;
    } else if (id == zdsp_dynamics_light_parameters_mode_tag) {
        // The number need not be one of the enumeration's.
        const auto mode = zdsp::truncate_to<std::uint32_t>(value);
        std::memcpy(&dynamics->parameters.mode, &mode, sizeof mode);
    }
    recompute(*dynamics);
}

// The callback runs twice in each `zdsp_dynamics_apply_gains`, and the context is handed back to
// it as given. Null turns it off.
void zdsp_dynamics_set_probe_callback(zdsp_dynamics* dynamics, zdsp_dynamics_gain_callback callback,
                                      void* context) {
    dynamics->callback = callback;
    dynamics->callback_context = context;
}

std::int32_t zdsp_dynamics_get_latency(const zdsp_dynamics* dynamics) {
    // `recompute` gives both lines the same delay, so the first speaks for both.
    return zdsp_delay_get_delay(dynamics->lookahead[0]);
}

// The smoothed level up to the last RMS point; peak detection does not move it.
float zdsp_dynamics_get_rms_level_db(const zdsp_dynamics* dynamics) {
    return level_detector::power_db(dynamics->detector.mean_square);
}

// Settings, delays and the detector's mean square are kept.
void zdsp_dynamics_reset(zdsp_dynamics* dynamics) {
    for (zdsp_delay* line : dynamics->lookahead)
        zdsp_delay_clear(line);
    // With a state of 0, a compressor starts with no reduction, but an expander starts 120 dB down
    // and has to open at its attack rate.
    dynamics->computer.follower.clear();
    // With a factor above 1, the next block fades in from silence over its first point.
    dynamics->last_gain = 0.0f;
}

void zdsp_dynamics_compute_gains(zdsp_dynamics* dynamics, const float* const* channels,
                                 std::int32_t num_channels, float* gains, std::int32_t num_frames) {
    // One gain per whole point: 480 frames at a factor of 32 fill 15 entries of `gains`. The array
    // first holds the levels and is then converted in place.
    const int num_points = num_frames / dynamics->factor;
    detect(*dynamics, channels, num_channels, num_points, gains);
    levels_to_gains(*dynamics, gains, num_points);
}

void zdsp_dynamics_delay_channels(zdsp_dynamics* dynamics, float* const* channels, std::int32_t num_channels,
                                  std::int32_t num_frames) {
    for (int c = 0; c < std::min(num_channels, k_max_channels); ++c)
        zdsp_delay_process_inplace(dynamics->lookahead[c], channels[c], num_frames);
}

void zdsp_dynamics_apply_gains(zdsp_dynamics* dynamics, float** channels, std::int32_t num_channels,
                               const float* gains, std::int32_t num_frames) {
    // Has to match the count that filled `gains`, so pass the same number of frames and do not
    // change the factor in between.
    const int num_points = num_frames / dynamics->factor;
    const auto notify = [&](std::int32_t before) {
        if (dynamics->callback != nullptr)
            dynamics->callback(channels, num_channels, num_frames, gains, num_points, before,
                               dynamics->callback_context);
    };
    // The callback sees the samples before the gain here, and after it in the second call.
    notify(1);
    for (int c = 0; c < num_channels; ++c)
        interpolate_gains(channels[c], num_frames, dynamics->factor, dynamics->last_gain, gains);
    // Updated after the loop, because every channel has to start its ramp from the same gain. A
    // block without a whole point leaves it alone.
    if (num_points > 0 && num_channels > 0)
        dynamics->last_gain = gains[num_points - 1];
    notify(0);
}

// Takes and returns dB, unlike the block functions, whose gains are linear. Each call moves the
// envelope on by one point.
float zdsp_dynamics_compute_gain(zdsp_dynamics* dynamics, float level_db) {
    return dynamics->computer.next_gain_db(level_db);
}

void zdsp_dynamics_detect_levels(zdsp_dynamics* dynamics, const float* signal, std::int32_t num_frames,
                                 float* levels_db) {
    detect(*dynamics, &signal, 1, num_frames / dynamics->factor, levels_db);
}

void zdsp_dynamics_gains_from_levels(zdsp_dynamics* dynamics, const float* const* levels_db,
                                     const float* link_weights, std::int32_t num_bands, float* gains,
                                     std::int32_t own_band, std::int32_t num_frames) {
    const int num_points = num_frames / dynamics->factor;
    // The band's own level counts in full, and the others can only raise it.
    zdsp_vec_copy(levels_db[own_band], gains, num_points);
    for (int band = 0; band < num_bands; ++band) {
        if (band == own_band)
            continue;
        // Row `own_band` of the weights says how strongly each other band counts: a weight of 1
        // takes its level as it is, 0 lowers it by 20 dB. At 0.5, a neighbour at -5 dB counts as
        // -15 dB and wins over an own level of -18 dB.
        const float distance_db =
            k_unlinked_band_db - k_unlinked_band_db * link_weights[own_band * num_bands + band];
        for (int k = 0; k < num_points; ++k)
            gains[k] = std::max(gains[k], levels_db[band][k] - distance_db);
    }
    levels_to_gains(*dynamics, gains, num_points);
}
