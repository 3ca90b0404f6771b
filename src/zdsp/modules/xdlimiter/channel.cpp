/*
 * Splits a channel into a half-rate low band and a high band, and controls the excursion that the
 * low band would cause. A slow gain comes first, then spectral shaping against a clipped copy,
 * then a threshold for a limiter outside this class. The steps hand their results on through the
 * public blocks, and `gain` gathers the whole attenuation until the high band receives it. Memory
 * must be carved first, and both `configure` and `prepare` must run before audio does.
 */
#include "zdsp/modules/xdlimiter/channel.h"

namespace zdsp::xdlimiter {
namespace {

constexpr float k_half_band_taps[] = {
    0.0f,          -0.00027860681f, 0.0013382226f,  0.00088866241f, -0.0019245202f, -0.0024045291f,
    0.0026439927f, 0.0054493425f,   -0.0026071332f, -0.010368826f,  0.00048180847f, 0.017066143f,
    0.0054842555f, -0.024946628f,   -0.01773713f,   0.032997418f,   0.040997777f,   -0.039988812f,
    -0.091169268f, 0.044748425f,    0.31280977f,    0.45303926f,    0.31280977f,    0.044748425f,
    -0.091169268f, -0.039988812f,   0.040997777f,   0.032997418f,   -0.01773713f,   -0.024946628f,
    0.0054842555f, 0.017066143f,    0.00048180847f, -0.010368826f,  -0.0026071332f, 0.0054493425f,
    0.0026439927f, -0.0024045291f,  -0.0019245202f, 0.00088866241f, 0.0013382226f,  -0.00027860681f};
constexpr zdsp_multirate_stage k_half_band{
    .factor = 2, .num_taps = std::size(k_half_band_taps), .delay = 20, .coefficients = k_half_band_taps};
constexpr zdsp_multirate_config k_bank_config{.block_size = k_block,
                                              .max_taps = 64,
                                              .max_extra_delay = 1536,
                                              .complementary = true,
                                              .num_decimator_channels = 1,
                                              .num_interpolator_channels = 1,
                                              .num_stages = 1};

// Relative to the maximum excursion.
constexpr float k_slow_gain_headroom_db = 7.0f;
// Scaled by the aggressiveness: at 0.5 the slow gain's threshold lies 7 + 3 = 10 dB above the
// maximum.
constexpr float k_aggressive_headroom_db = 6.0f;
constexpr float k_clip_headroom_db = 3.0f;
constexpr float k_transient_room_db = 4.0f;

/// 1 dB above full scale.
constexpr float k_clipped_signal_limit = 1.1220185f;
/// The masking analysis sees spectra this much too large. That mutes the suppression on tones, and
/// stored tunings depend on it.
constexpr float k_analysis_scale = k_fft_size;

// The default size covers the record alone, so a stage that places more than its record has to
// pass its full size.
template <class Stage>
void nest(memory_carver& carver, Stage*& handle, void (*init)(Stage**, std::int8_t**),
          std::uint32_t size = record_size<Stage>()) {
    carver.nest(size, [&](std::int8_t** running) { init(&handle, running); });
}

void scale_spectrum(zdsp_complex* spectrum, float factor) {
    zdsp_vec_scale(parts_of(spectrum), factor, parts_of(spectrum), 2 * k_bins);
}

} // namespace

void channel::carve(memory_carver& carver) {
    bank_ = carve_multirate(carver, k_bank_config);
    // Only the bank's set-up depends on whether the carver is placing. The requests for memory are
    // the same either way, so that sizes and layout agree.
    if (carver.placing())
        zdsp_multirate_set_stages(bank_, std::array{&k_half_band}.data());
    for (zdsp_xdlimiter_model** model : {&input_model_, &inverse_model_, &output_model_})
        nest(carver, *model, zdsp_xdlimiter_model_init, zdsp_xdlimiter_model_get_memory_size());
    nest(carver, slow_gain_, zdsp_xdlimiter_excursion_gain_init);
    nest(carver, masking_, zdsp_xdlimiter_masking_init);
    nest(carver, transient_detector_, zdsp_xdlimiter_transient_init);
    nest(carver, shaper_, zdsp_xdlimiter_spectral_init, zdsp_xdlimiter_spectral_get_memory_size());
    nest(carver, reference_, zdsp_xdlimiter_reference_init);
    nest(carver, suppression_, zdsp_xdlimiter_suppression_init);
    nest(carver, threshold_, zdsp_xdlimiter_threshold_init);
}

void channel::configure(const zdsp_xdlimiter_channel_state& settings) {
    const float maximum_db = settings.max_excursion_db;
    zdsp_xdlimiter_model_set_filters(input_model_, &settings.excursion_model);
    copy_model();

    const zdsp_xdlimiter_excursion_gain_settings slow_gain{
        .threshold_db =
            maximum_db + k_slow_gain_headroom_db + k_aggressive_headroom_db * settings.aggressiveness};
    zdsp_xdlimiter_excursion_gain_set(slow_gain_, &slow_gain);
    clip_level_ = zdsp_db_to_gain(maximum_db + k_clip_headroom_db);

    const zdsp_xdlimiter_suppression_rates rates{settings.suppression_attack_rate,
                                                 settings.suppression_release_rate};
    zdsp_xdlimiter_suppression_set_rates(suppression_, &rates);
    // With a maximum of -10 dB, an overshoot of 2 and a suppression of 6, the ceiling is -8 and
    // the floor -16.
    const zdsp_xdlimiter_threshold rule{.transient_room_db = k_transient_room_db,
                                        .ceiling_db = maximum_db + settings.transient_overshoot_db,
                                        .floor_db = maximum_db - settings.dist_suppression_db,
                                        .maximum_db = maximum_db};
    zdsp_xdlimiter_threshold_set(threshold_, &rule);
    output_gain_ = zdsp_db_to_gain(settings.output_gain_db);
}

// The stages work on the low band, so they get half the rate and half the frames; the upsampler
// serves the high band and gets the full rate.
void channel::prepare(std::int32_t sample_rate, std::int32_t num_frames) {
    const std::int32_t low_rate = sample_rate / 2;
    zdsp_xdlimiter_model_set_rate(input_model_, low_rate);
    copy_model();
    zdsp_xdlimiter_excursion_gain_prepare(slow_gain_, low_rate, num_frames / 2);

    // Masking comes first, since the stages after it are sized by its band count and edges.
    zdsp_xdlimiter_masking_prepare(masking_, low_rate);
    const std::int32_t num_bands = zdsp_xdlimiter_masking_band_count(masking_);
    zdsp_xdlimiter_transient_prepare(transient_detector_, low_rate, num_bands);
    zdsp_xdlimiter_spectral_prepare(shaper_, low_rate, num_bands, zdsp_xdlimiter_masking_edges(masking_));
    zdsp_xdlimiter_reference_set_length(reference_, num_bands);
    zdsp_xdlimiter_suppression_prepare(suppression_, low_rate, num_frames / 2);
    upsampler_.prepare(sample_rate);
}

void channel::reset() {
    zdsp_multirate_reset(bank_);
    for (zdsp_xdlimiter_model* model : {input_model_, inverse_model_, output_model_})
        zdsp_xdlimiter_model_clear(model);
    zdsp_xdlimiter_masking_reset(masking_);
    zdsp_xdlimiter_transient_reset(transient_detector_);
    zdsp_xdlimiter_reference_reset(reference_);
    zdsp_xdlimiter_suppression_reset(suppression_);
    // Both are read in each block but refilled only once a hop, so old values would steer the
    // first thresholds after a reset.
    masking_db_ = {};
    transient_ = 0.0f;
}

// The bank counts this delay at the full rate: 100 low-rate samples become 200.
void channel::set_low_band_latency(std::int32_t low_rate_samples) {
    zdsp_multirate_set_extra_delay(bank_, k_half_band.factor * low_rate_samples);
}

std::int32_t channel::latency() const {
    return zdsp_multirate_get_latency(bank_);
}

// Takes twice `count` input samples, and leaves `count` in the low band but twice that in the high
// band, which stays at the full rate. `count` may be at most 128.
void channel::split(const float* input, int count) {
    float* low = low_band.data();
    float* high = high_band_.data();
    zdsp_multirate_analyze(bank_, &input, 2 * count, &low, &high);
}

void channel::find_slow_gain(int count) {
    // The model works in place, so it gets a copy and `low_band` stays audio.
    excursion = low_band;
    zdsp_xdlimiter_model_process(input_model_, excursion.data(), count);
    zdsp_xdlimiter_excursion_gain_process(slow_gain_, excursion.data(), gain.data(), count);
}

void channel::attenuate_and_clip(int count) {
    zdsp_vec_mul(low_band.data(), gain.data(), low_band.data(), count);
    zdsp_vec_mul(excursion.data(), gain.data(), excursion.data(), count);
    zdsp_vec_clamp(excursion.data(), clipped.data(), -clip_level_, clip_level_, count);
    // The inverse model leads from the clipped excursion back to a signal. If it reports failure,
    // the attenuated low band stands in, and the distortion found later is zero wherever the
    // signal limit below does not act.
    if (!zdsp_xdlimiter_model_process(inverse_model_, clipped.data(), count))
        clipped = low_band;
    zdsp_vec_clamp_inplace(clipped.data(), -k_clipped_signal_limit, k_clipped_signal_limit, count);
}

void channel::shape_spectrum(zdsp_complex* signal, zdsp_complex* clipped_signal, zdsp_complex* output) {
    scale_spectrum(signal, k_analysis_scale);
    scale_spectrum(clipped_signal, k_analysis_scale);

    band_values energies;
    // Runs first because it fills the masking levels that the shaping and `find_threshold_db`
    // read, and the energies for the transient detector.
    zdsp_xdlimiter_masking_analyse(masking_, signal, masking_db_.data(), energies.data());
    transient_ = zdsp_xdlimiter_transient_process(transient_detector_, energies.data());

    std::array<zdsp_complex, k_bins> distortion;
    zdsp_vec_sub(parts_of(clipped_signal), parts_of(signal), parts_of(distortion.data()), 2 * k_bins);
    zdsp_xdlimiter_spectral_readd(shaper_, signal, distortion.data(), masking_db_.data(), transient_);
    zdsp_xdlimiter_spectral_limit(shaper_, signal, clipped_signal, output);
    // The scale is 512, a power of two, so it comes out again without rounding. The inputs stay
    // scaled unless `output` is one of them.
    scale_spectrum(output, 1.0f / k_analysis_scale);
}

float channel::find_threshold_db(int count) {
    excursion = low_band;
    zdsp_xdlimiter_model_process(output_model_, excursion.data(), count);
    const float excursion_db = peak_db(excursion.data(), count);

    // A peak above the ceiling counts as the ceiling here, while the suppression below gets the
    // full peak, measured from the floor.
    zdsp_xdlimiter_reference_update(reference_,
                                    std::min(excursion_db, zdsp_xdlimiter_threshold_ceiling(threshold_)));
    zdsp_xdlimiter_suppression_process(suppression_, masking_db_.data(), reference_->values_db.data(),
                                       reference_->length,
                                       excursion_db - zdsp_xdlimiter_threshold_floor(threshold_));
    return zdsp_xdlimiter_threshold_compute(threshold_, zdsp_xdlimiter_suppression_amount(suppression_),
                                            transient_);
}

// The low band got the slow gain earlier and must already carry the limiter's, because the product
// of the two goes to the high band alone. The product also overwrites `gain`, so each call needs a
// fresh `find_slow_gain`.
void channel::recombine(const float* limiter_gains, float* output, int count) {
    zdsp_vec_mul(gain.data(), limiter_gains, gain.data(), count);
    std::array<float, k_block> high_band_gain;
    upsampler_.process(gain.data(), high_band_gain.data(), count);

    const float* low = low_band.data();
    const float* high = high_band_.data();
    zdsp_multirate_synthesize_weighted(bank_, &low, &high, high_band_gain.data(), count, &output);
    zdsp_vec_scale(output, output_gain_, output, 2 * count);
}

// Must follow each change to the input model's filters or rate, or the three models would no
// longer match. They are separate because each runs over a signal of its own.
void channel::copy_model() {
    zdsp_xdlimiter_model_copy(output_model_, input_model_);
    zdsp_xdlimiter_model_copy_inverse(inverse_model_, input_model_);
}

} // namespace zdsp::xdlimiter
