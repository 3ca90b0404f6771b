/*
 * Runs the channels in place through a pre filter, an STFT with a spectral compander, an optional
 * bass branch and a post filter. The bass is made from the STFT's output and added to the
 * channels, which are delayed by the bass latency so that both arrive together. `carve` must come
 * first, then `prepare`, and processing after that. Whatever changes the bass latency must also
 * realign the delays.
 */
#include "zdsp/modules/bv3/signal_path.h"

#include "zdsp/core/vector_math.h"
#include "zdsp/modules/bv3/single_filter.h"

namespace zdsp::bv3 {
namespace {

constexpr zdsp_stft_config k_stft{signal_path::k_max_channels, signal_path::k_max_channels,
                                  2 * signal_path::k_max_block};
constexpr zdsp_iir_filter_parameters k_default_pre_filter = butterworth_highpass(50, 4);
constexpr zdsp_iir_filter_parameters k_default_post_filter = butterworth_highpass(135, 4);

} // namespace

zdsp_status signal_path::carve(memory_carver& carver) {
    pre_filter_ = carve_single_filter(carver, k_default_pre_filter);
    post_filter_ = carve_single_filter(carver, k_default_post_filter);
    bass_ = carve_virtualbass(carver);
    for (std::int32_t c = 0; c < k_max_channels; ++c) {
        bass_outputs_[c] = carver.take<float>(k_max_block);
        channel_delays_[c] = carve_delay(carver, k_max_bass_latency);
    }
    zdsp_status status = ZDSP_OK;
    // The STFT lays out its own memory inside the nested part. It is given the address of the
    // member `compander_`, which is why the path must stay where it is. The status starts as
    // ZDSP_OK for a pass that does not run the callback.
    carver.nest(zdsp_stft_get_memory_size(&k_stft), [&](std::int8_t** running) {
        status = zdsp_stft_init(&stft_, &k_stft, zdsp_bv3_spectral_compander, &compander_, running);
    });
    return status;
}

void signal_path::prepare(std::int32_t num_channels, std::int32_t sample_rate, std::int32_t num_frames) {
    num_channels_ = num_channels;
    zdsp_iir_bank_prepare(pre_filter_, num_channels, sample_rate);
    zdsp_stft_set_channels(stft_, num_channels, num_channels, sample_rate, num_frames);
    // The compander is prepared with the STFT, which by now has its channels and rate.
    compander_.prepare(stft_, num_channels, sample_rate);
    zdsp_virtualbass_prepare(bass_, num_channels, sample_rate, num_frames);
    // This has to follow the preparation of the bass, whose latency it reads.
    align_channels_with_bass();
    zdsp_iir_bank_prepare(post_filter_, num_channels, sample_rate);
}

void signal_path::reset() {
    zdsp_iir_bank_reset(pre_filter_);
    zdsp_stft_reset(stft_);
    compander_.reset();
    zdsp_virtualbass_reset(bass_);
    for (zdsp_delay* line : channel_delays_)
        zdsp_delay_clear(line);
    zdsp_iir_bank_reset(post_filter_);
}

void signal_path::close() {
    zdsp_stft_close(stft_);
}

void signal_path::process(float* const* channels, std::int32_t num_frames) {
    zdsp_iir_bank_process_inplace(pre_filter_, channels, num_frames);
    zdsp_stft_process(stft_, channels, channels, num_frames);
    if (zdsp_virtualbass_is_enabled(bass_))
        add_bass(channels, num_frames);
    zdsp_iir_bank_process_inplace(post_filter_, channels, num_frames);
}

void signal_path::add_bass(float* const* channels, std::int32_t num_frames) {
    // The bass must read the channels before the loop delays them in place; in the other order it
    // would be late by its own latency again.
    zdsp_virtualbass_process(bass_, channels, bass_outputs_.data(), num_frames);
    for (std::int32_t c = 0; c < num_channels_; ++c) {
        zdsp_delay_process_inplace(channel_delays_[c], channels[c], num_frames);
        zdsp_vec_add(channels[c], bass_outputs_[c], channels[c], num_frames);
    }
}

std::int32_t signal_path::latency() const {
    // The two stages run in series, so their latencies add up.
    return zdsp_stft_get_latency(stft_) + zdsp_virtualbass_get_latency(bass_);
}

zdsp_virtualbass_parameters signal_path::bass_parameters() const {
    // Nanopb takes a submessage as present only if its flag is set, so both flags are set before
    // the call.
    zdsp_virtualbass_parameters parameters{.has_nld_1 = true, .has_nld_2 = true};
    zdsp_virtualbass_get_parameters(bass_, &parameters);
    return parameters;
}

void signal_path::set_bass_parameters(const zdsp_virtualbass_parameters& parameters) {
    zdsp_virtualbass_set_parameters(bass_, &parameters);
    // Realigning empties the delay lines and so leaves a gap in the sound, which is why it waits
    // for a real change of latency. The first line can stand for all, since they are always set
    // alike.
    if (zdsp_virtualbass_get_latency(bass_) != zdsp_delay_get_delay(channel_delays_[0]))
        align_channels_with_bass();
}

void signal_path::align_channels_with_bass() {
    // Unused channels are set too, which keeps the lines equal. Each is cleared so that samples
    // stored under the old delay are not heard at the new one.
    for (zdsp_delay* line : channel_delays_) {
        zdsp_delay_set_delay(line, zdsp_virtualbass_get_latency(bass_));
        zdsp_delay_clear(line);
    }
}

} // namespace zdsp::bv3
