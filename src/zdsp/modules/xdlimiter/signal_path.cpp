/*
 * Takes a stereo block through the stages in order and holds what the two channels share. The
 * limiters and the STFT are carved from the module's memory, and prepare must run before audio is
 * processed. In process, the channels' own buffers carry the low band from stage to stage, with
 * the STFT and the excursion limiter writing it back in place. The STFT calls back into this
 * object to shape the spectra. Whatever needs both channels at once, such as linking gains, is
 * done here.
 */
#include "zdsp/modules/xdlimiter/signal_path.h"

#include "zdsp/modules/xdlimiter/xdlimiter.h"

namespace zdsp::xdlimiter {
namespace {

/// Each channel brings its low band and then the clipped copy.
constexpr zdsp_stft_config k_stft_config{
    .num_inputs = 2 * k_channels, .num_outputs = k_channels, .fft_size = k_fft_size};
/// In full-rate samples, so that both limiters step at the same rate.
constexpr std::int32_t k_limiter_sub_block = 64;

zdsp_xdlimiter_lookahead* carve_limiter(memory_carver& carver, std::int32_t max_frames) {
    const zdsp_xdlimiter_lookahead_layout layout{k_channels, max_frames};
    zdsp_xdlimiter_lookahead* limiter = nullptr;
    carver.nest(zdsp_xdlimiter_lookahead_get_memory_size(&layout),
                [&](std::int8_t** running) { zdsp_xdlimiter_lookahead_init(&limiter, &layout, running); });
    return limiter;
}

// Returns pointers into the limiter, not samples, so it is called again after each run of a
// limiter.
std::array<const float*, k_channels> gains_of(const zdsp_xdlimiter_lookahead* limiter) {
    std::array<const float*, k_channels> gains{};
    zdsp_xdlimiter_lookahead_gains(limiter, gains.data());
    return gains;
}

} // namespace

zdsp_status signal_path::carve(memory_carver& carver) {
    for (channel& each : channels_)
        each.carve(carver);
    excursion_limiter_ = carve_limiter(carver, k_low_block);
    output_limiter_ = carve_limiter(carver, k_block);
    zdsp_status status = ZDSP_OK;
    // The STFT gets this object's address as the callback context, so moving the object later
    // would leave the callback with a stale pointer.
    carver.nest(zdsp_stft_get_memory_size(&k_stft_config), [&](std::int8_t** running) {
        status = zdsp_stft_init(&stft_, &k_stft_config, zdsp_xdlimiter_spectrum_callback, this, running);
    });
    return status;
}

void signal_path::close() {
    if (stft_ != nullptr)
        zdsp_stft_close(stft_);
}

void signal_path::configure(const zdsp_xdlimiter_state& state) {
    set_link(state.stereo_link);
    for (int c = 0; c < state.channel_settings_count; ++c)
        channels_[c].configure(state.channel_settings[c]);
}

void signal_path::set_link(bool linked) {
    linked_ = linked;
    zdsp_xdlimiter_lookahead_set_link(excursion_limiter_, linked);
    zdsp_xdlimiter_lookahead_set_link(output_limiter_, linked);
}

void signal_path::prepare(std::int32_t sample_rate, std::int32_t num_frames) {
    // The STFT and the excursion limiter see only the low band, so rate and length are halved:
    // 48000 Hz and 64 frames become 24000 Hz and 32.
    zdsp_stft_set_channels(stft_, k_stft_config.num_inputs, k_channels, sample_rate / 2, num_frames / 2);
    zdsp_xdlimiter_lookahead_prepare(excursion_limiter_, k_channels, sample_rate / 2,
                                     k_limiter_sub_block / 2);
    zdsp_xdlimiter_lookahead_prepare(output_limiter_, k_channels, sample_rate, k_limiter_sub_block);
    for (channel& each : channels_) {
        each.prepare(sample_rate, num_frames);
        // Must follow the preparation of both stages. The high band has to wait as long as they
        // hold the low band back, or the two would not line up in the sum.
        each.set_low_band_latency(zdsp_stft_get_latency(stft_) +
                                  zdsp_xdlimiter_lookahead_latency(excursion_limiter_));
    }
}

void signal_path::reset() {
    for (channel& each : channels_)
        each.reset();
    zdsp_stft_reset(stft_);
    zdsp_xdlimiter_lookahead_reset(excursion_limiter_);
    zdsp_xdlimiter_lookahead_reset(output_limiter_);
}

std::int32_t signal_path::latency() const {
    // The STFT and the excursion limiter are not added here, because prepare has already handed
    // their latency to the channels.
    return channels_[0].latency() + zdsp_xdlimiter_lookahead_latency(output_limiter_);
}

void signal_path::process(float* const* audio, int num_frames, const zdsp_probe& probe) {
    const int count = num_frames / 2;
    for (int c = 0; c < k_channels; ++c)
        channels_[c].split(audio[c], count);

    // The order matters: this step makes the clipped copies that the STFT reads, and shaping the
    // spectra finds the transient value that both limiters then use.
    apply_slow_gain(count);
    shape_spectra(count);
    const float transient = std::max(channels_[0].transient(), channels_[1].transient());
    limit_excursion(count, transient, probe);

    const auto limiter_gains = gains_of(excursion_limiter_);
    for (int c = 0; c < k_channels; ++c)
        channels_[c].recombine(limiter_gains[c], audio[c], count);

    zdsp_xdlimiter_lookahead_process(output_limiter_, audio, audio, num_frames, transient);
    zdsp_probe_emit_channels(&probe, k_probe_output_gain, gains_of(output_limiter_).data(), k_channels,
                             num_frames);
}

void signal_path::apply_slow_gain(int count) {
    for (channel& each : channels_)
        each.find_slow_gain(count);
    // Linking needs the finished gains of both channels and must itself be done before either gain
    // is applied, hence the two separate loops.
    if (linked_)
        link_gains(channels_[0].gain.data(), channels_[1].gain.data(), count);
    for (channel& each : channels_)
        each.attenuate_and_clip(count);
}

void signal_path::shape_spectra(int count) {
    auto& [left, right] = channels_;
    // The callback relies on this order: spectra 0 and 1 are the left low band and its clipped
    // copy, 2 and 3 the right ones.
    const float* inputs[] = {left.low_band.data(), left.clipped.data(), right.low_band.data(),
                             right.clipped.data()};
    float* outputs[] = {left.low_band.data(), right.low_band.data()};
    zdsp_stft_process(stft_, inputs, outputs, count);
}

void signal_path::zdsp_xdlimiter_spectrum_callback(void* context, zdsp_complex** spectra, int /*num_bins*/) {
    // In this order, no channel's output lands on a slot that is still to be read.
    auto& [left, right] = static_cast<signal_path*>(context)->channels_;
    // The right output goes to slot 1, which held the left clipped copy. With the calls swapped,
    // it would be overwritten before the left channel had read it.
    left.shape_spectrum(spectra[0], spectra[1], spectra[0]);
    right.shape_spectrum(spectra[2], spectra[3], spectra[1]);
}

void signal_path::limit_excursion(int count, float transient, const zdsp_probe& probe) {
    auto& [left, right] = channels_;
    const float thresholds_db[] = {left.find_threshold_db(count), right.find_threshold_db(count)};
    zdsp_probe_emit_channels(&probe, k_probe_threshold,
                             std::array{&thresholds_db[0], &thresholds_db[1]}.data(), k_channels, 1);

    float* low_bands[] = {left.low_band.data(), right.low_band.data()};
    const float* excursions[] = {left.excursion.data(), right.excursion.data()};
    // Set before processing, so that this block is limited by its own thresholds, one per channel.
    // The excursions drive the gain, and the low bands receive it.
    zdsp_xdlimiter_lookahead_set_thresholds(excursion_limiter_, thresholds_db);
    zdsp_xdlimiter_lookahead_process(excursion_limiter_, low_bands, excursions, count, transient);
    zdsp_probe_emit_channels(&probe, k_probe_excursion_gain, gains_of(excursion_limiter_).data(), k_channels,
                             count);
}

} // namespace zdsp::xdlimiter
