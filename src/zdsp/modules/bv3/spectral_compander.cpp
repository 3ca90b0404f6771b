/*
 * Turns each STFT frame into one gain per band and applies it to the bins, with the channels
 * sharing their gains. process() measures band energies once, then runs the pre, band and post
 * stages, which accumulate in band_gain_ and leave the spectra alone until apply_gains() at the
 * end. Compressors and expanders keep smoothing state from frame to frame, so they are advanced
 * once per frame at the frame rate. prepare() must come before process(), because the energy
 * scale, the channel count and the band layout are 0 until then.
 */
#include "zdsp/modules/bv3/spectral_compander.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/bv3/band_gains.h"
#include "zdsp/modules/bv3/bv3.h"

#include <algorithm>

namespace zdsp::bv3 {

// Each half is applied only if its presence flag is set, so a message with just an expander leaves
// the compressor as it was.
void spectral_compander::compander::set_parameters(const zdsp_bvfd_compander_parameters& parameters) {
    if (parameters.has_compressor)
        zdsp_bvfd_compressor_set_parameters(&compressor, &parameters.compressor);
    if (parameters.has_expander)
        zdsp_bvfd_expander_set_parameters(&expander, &parameters.expander);
}

zdsp_bvfd_compander_parameters spectral_compander::compander::parameters() const {
    zdsp_bvfd_compander_parameters parameters{.has_compressor = true, .has_expander = true};
    zdsp_bvfd_compressor_get_parameters(&parameters.compressor, &compressor);
    zdsp_bvfd_expander_get_parameters(&parameters.expander, &expander);
    return parameters;
}

void spectral_compander::prepare(const zdsp_stft* stft, std::int32_t num_channels, std::int32_t sample_rate) {
    num_channels_ = num_channels;
    sample_rate_ = sample_rate;
    num_bins_ = zdsp_stft_get_num_bins(stft);
    // A real spectrum of an N-point transform has N / 2 + 1 bins, so 2 * (num_bins_ - 1) recovers
    // N: 257 bins give 512. The scale is squared below because it is applied to energies, not
    // amplitudes.
    const float amplitude_scale = zdsp_stft_get_window_norm(stft) / static_cast<float>(2 * (num_bins_ - 1));
    energy_scale_ = amplitude_scale * amplitude_scale;

    // The gain computers see one level per frame, not per sample, so their time constants must be
    // based on the frame rate. At 48000 Hz with a hop of 128 that is 375 Hz.
    const float frame_rate = static_cast<float>(sample_rate) / static_cast<float>(zdsp_stft_get_hop(stft));
    for (compander& each : companders_) {
        zdsp_bvfd_compressor_set_rate(&each.compressor, frame_rate);
        zdsp_bvfd_expander_set_rate(&each.expander, frame_rate);
    }
    // Needed even when the limits are unchanged, since the layout also depends on the sample rate
    // and the number of bins. It must follow the assignments of both above.
    update_layout();
}

void spectral_compander::reset() {
    for (compander& each : companders_) {
        zdsp_bvfd_compressor_reset(&each.compressor);
        zdsp_bvfd_expander_reset(&each.expander);
    }
}

bool spectral_compander::set_parameters(const zdsp_bvfd_parameters& parameters) {
    if (parameters.has_pre_compander)
        companders_[k_pre].set_parameters(parameters.pre_compander);
    if (parameters.has_post_compander)
        companders_[k_post].set_parameters(parameters.post_compander);
    // Entries are matched by their band_index, not by position, so they may be partial and in any
    // order; of duplicates the last one wins. The count must not exceed the capacity of the array.
    for (const auto& band :
         std::span(parameters.multi_band_compander, parameters.multi_band_compander_count)) {
        // Without this check an index of 5 or 6 would reach the pre or post compander, which
        // follow the bands in companders_, and would also write beyond diffmax_db_.
        if (band.band_index < 0 || band.band_index >= k_num_bands)
            continue;
        if (band.has_compander)
            companders_[band.band_index].set_parameters(band.compander);
        // Taken even when the entry has no compander, so a sender that only wants to change the
        // compander must repeat the current value.
        diffmax_db_[band.band_index] = band.diffmax_db;
    }
    // The share and the two switches carry no presence flag, so each message overwrites them, even
    // one meant for a single band.
    set_dry_wet(parameters.dry_wet_factor);
    enable_compressors(parameters.compressors_enabled);
    enable_expanders(parameters.expanders_enabled);
    return set_band_limits({parameters.band_limits, parameters.band_limits_count});
}

zdsp_bvfd_parameters spectral_compander::parameters() const {
    zdsp_bvfd_parameters parameters{.has_pre_compander = true,
                                    .pre_compander = companders_[k_pre].parameters(),
                                    .multi_band_compander_count = k_num_bands,
                                    .has_post_compander = true,
                                    .post_compander = companders_[k_post].parameters(),
                                    .band_limits_count = k_num_band_limits,
                                    .dry_wet_factor = dry_wet_,
                                    .compressors_enabled = compressors_enabled_,
                                    .expanders_enabled = expanders_enabled_};
    for (std::int32_t b = 0; b < k_num_bands; ++b)
        parameters.multi_band_compander[b] = {.band_index = b,
                                              .has_compander = true,
                                              .compander = companders_[b].parameters(),
                                              .diffmax_db = diffmax_db_[b]};
    std::ranges::copy(band_limits_, parameters.band_limits);
    return parameters;
}

void spectral_compander::enable_compressors(bool enabled) {
    // Only the step from off to on resets. While switched off the compressors are not run, so
    // their smoothing state dates from an older signal; a repeated "on" must not disturb state
    // that is in use.
    if (enabled && !compressors_enabled_) {
        for (compander& each : companders_)
            zdsp_bvfd_compressor_reset(&each.compressor);
    }
    compressors_enabled_ = enabled;
}

void spectral_compander::enable_expanders(bool enabled) {
    if (enabled && !expanders_enabled_) {
        for (compander& each : companders_)
            zdsp_bvfd_expander_reset(&each.expander);
    }
    expanders_enabled_ = enabled;
}

bool spectral_compander::set_band_limits(std::span<const float> requested) {
    // The limits that result are compared, not the requested ones, as a request may be corrected
    // or refused. The layout is rebuilt only on a real change, whereas the return value tells
    // whether the request was met exactly.
    const band_limits before = band_limits_;
    const bool as_requested = change_band_limits(band_limits_, requested);
    if (band_limits_ != before)
        update_layout();
    return as_requested;
}

void spectral_compander::update_layout() {
    // Before prepare() the rate is 0 and there are no bins to lay out. Limits set that early are
    // kept in band_limits_, and prepare() lays them out later.
    if (sample_rate_ >= 1)
        bands_ = lay_out_bands(band_limits_, static_cast<float>(sample_rate_), num_bins_);
}

void spectral_compander::process(zdsp_complex* const* spectra, std::int32_t num_bins) {
    zdsp_probe_emit_complex_channels(probe_, k_probe_input_spectra, spectra, num_channels_, num_bins);
    measure_bands(spectra);
    // The stages build on the gains already there, so each frame has to start from unity or the
    // gains of the last frame would carry over.
    band_gain_.fill(1.0f);
    run_full_band_stage(companders_[k_pre],
                        {k_probe_pre_level, k_probe_pre_compressor, k_probe_pre_expander});
    run_band_stage();
    run_full_band_stage(companders_[k_post],
                        {k_probe_post_level, k_probe_post_compressor, k_probe_post_expander});
    apply_gains(spectra);
    zdsp_probe_emit_complex_channels(probe_, k_probe_output_spectra, spectra, num_channels_, num_bins);
}

// Stores the energies channel by channel: band b of channel c is at c * k_num_bands + b, so band 2
// of the second channel is element 7. The later stages rely on this order, and num_channels_ must
// not exceed k_max_channels, for which band_energy_ is sized.
void spectral_compander::measure_bands(const zdsp_complex* const* spectra) {
    auto energy = band_energy_.begin();
    for (const zdsp_complex* spectrum : std::span(spectra, num_channels_)) {
        for (const band_layout& band : bands_)
            *energy++ = energy_scale_ * zdsp_bv3_band_energy(spectrum, band.measured_from, band.measured_to);
    }
}

void spectral_compander::run_full_band_stage(compander& stage, const stage_probes& probes) {
    float power = 0.0f;
    // Each step covers the bands of one channel. The louder channel decides and the channels are
    // not added: totals of 0.2 and 0.05 give 0.2, not 0.25.
    for (std::int32_t first = 0; first < num_channels_ * k_num_bands; first += k_num_bands)
        power = std::max(power, zdsp_bv3_sum(&band_energy_[first], k_num_bands));
    const float level_db = zdsp_power_to_db(power);
    zdsp_probe_emit_scalar(probe_, probes.level, level_db);

    // A disabled compressor is not advanced and contributes 0 dB. Both processors get the same
    // level, so the expander does not react to the compressor of its own stage; their gains add up
    // in dB, and -6 and -4 make -10.
    const float compressor_db =
        compressors_enabled_ ? zdsp_bvfd_compressor_process(&stage.compressor, level_db) : 0.0f;
    const float expander_db =
        expanders_enabled_ ? zdsp_bvfd_expander_process(&stage.expander, level_db) : 0.0f;
    zdsp_probe_emit_scalar(probe_, probes.compressor_gain, compressor_db);
    zdsp_probe_emit_scalar(probe_, probes.expander_gain, expander_db);
    zdsp_bv3_apply_common_gain(compressor_db + expander_db, band_gain_.data(), band_energy_.data(),
                               num_channels_, k_num_bands);
}

void spectral_compander::run_band_stage() {
    // Taken once, before either processor runs, so that compressors and expanders of this stage
    // judge the same signal.
    const per_band<float> levels_db = band_levels_db();
    zdsp_probe_emit_mono(probe_, k_probe_band_levels, levels_db.data(), k_num_bands);

    const per_band<float> compressor_db =
        compressors_enabled_ ? compress_bands(levels_db) : per_band<float>{};
    const per_band<float> expander_db = expanders_enabled_ ? expand_bands(levels_db) : per_band<float>{};
    zdsp_probe_emit_mono(probe_, k_probe_band_compressors, compressor_db.data(), k_num_bands);
    zdsp_probe_emit_mono(probe_, k_probe_band_expanders, expander_db.data(), k_num_bands);

    per_band<float> gains_db;
    zdsp_vec_add(compressor_db.data(), expander_db.data(), gains_db.data(), k_num_bands);
    zdsp_bv3_apply_band_gains(gains_db.data(), band_gain_.data(), band_energy_.data(), num_channels_,
                              k_num_bands);
}

per_band<float> spectral_compander::band_levels_db() const {
    per_band<float> levels_db;
    for (std::int32_t b = 0; b < k_num_bands; ++b) {
        float power = 0.0f;
        // The maximum is taken per band, so different channels may decide different bands. The
        // weight is applied to the power, before the conversion to dB.
        for (std::int32_t c = 0; c < num_channels_; ++c)
            power = std::max(power, band_energy_[c * k_num_bands + b]);
        levels_db[b] = zdsp_power_to_db(power * bands_[b].weight);
    }
    return levels_db;
}

// Compression is split in two steps here, unlike the single call of the full-band stages. The
// static reductions of all bands must be known before their differences can be limited, and the
// smoothing comes last so that it follows the limited values.
per_band<float> spectral_compander::compress_bands(const per_band<float>& levels_db) {
    per_band<float> reductions_db;
    for (std::int32_t b = 0; b < k_num_bands; ++b)
        reductions_db[b] = zdsp_bvfd_compressor_static_reduction(compressor(b), levels_db[b]);
    zdsp_bv3_limit_band_differences(reductions_db.data(), diffmax_db_.data(), k_num_bands);
    per_band<float> gains_db;
    for (std::int32_t b = 0; b < k_num_bands; ++b)
        gains_db[b] = zdsp_bvfd_compressor_smooth(compressor(b), reductions_db[b]);
    return gains_db;
}

per_band<float> spectral_compander::expand_bands(const per_band<float>& levels_db) {
    per_band<float> gains_db;
    for (std::int32_t b = 0; b < k_num_bands; ++b)
        gains_db[b] = zdsp_bvfd_expander_process(&companders_[b].expander, levels_db[b]);
    return gains_db;
}

// Each band has a flat range with its own gain, followed by a transition in which its gain passes
// into that of the next band. The last band has no successor, so five bands have four transitions;
// reading band_gain_[b + 1] for it would run off the array.
void spectral_compander::apply_gains(zdsp_complex* const* spectra) const {
    for (std::int32_t b = 0; b < k_num_bands; ++b) {
        const band_layout& band = bands_[b];
        zdsp_bv3_apply_band_gain(spectra, num_channels_, band.flat_from, band.flat_to, band_gain_[b],
                                 dry_wet_);
        if (b + 1 < k_num_bands)
            zdsp_bv3_apply_transition(spectra, num_channels_, band.flat_to, band.transition_to, band_gain_[b],
                                      band_gain_[b + 1], dry_wet_);
    }
}

} // namespace zdsp::bv3

void zdsp_bv3_spectral_compander(void* context, zdsp_complex** spectra, int num_bins) {
    static_cast<zdsp::bv3::spectral_compander*>(context)->process(spectra, num_bins);
}
