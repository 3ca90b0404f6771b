#include "zdsp/modules/virtualbass3/signal_path.h"

#include "zdsp/core/downmix.h"
#include "zdsp/core/levels.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

namespace zdsp::virtualbass3 {
namespace {

constexpr std::int32_t k_max_latency = 512;

zdsp_virtualbass3_crossover_settings crossover_settings(const zdsp_virtualbass3_state& state) {
    return {state.number_of_bands, state.highest_fundamental};
}

zdsp_virtualbass3_band_settings band_settings(const zdsp_virtualbass3_state& state, std::int32_t index) {
    return {index, state.width / 100.0f, state.harmonic_region, state.highest_fundamental, state.slope};
}

zdsp_iir_filter_parameters second_order(zdsp_iir_filter_parameters_dtype type, float frequency_hz,
                                        float q = 0, float gain_db = 0) {
    return {.type = type, .fchz = frequency_hz, .gaindb = gain_db, .q = q, .order = 2, .enabled = true};
}

} // namespace

signal_path::signal_path(memory_carver& carver, const zdsp_virtualbass3_state& state)
    : output_highpass_(carve_iir_bank(carver, 1)), resampler_(carver, k_max_frames),
      wet_(carver.take<float>(k_max_frames)) {
    carver.nest(zdsp_virtualbass3_crossover_get_memory_size(), [&](std::int8_t** running) {
        const auto settings = crossover_settings(state);
        zdsp_virtualbass3_crossover_init(&crossover_, running, &settings);
    });
    for (std::int32_t index = 0; index < k_max_bands; ++index) {
        carver.nest(zdsp_virtualbass3_band_get_memory_size(), [&](std::int8_t** running) {
            const auto settings = band_settings(state, index);
            zdsp_virtualbass3_band_init(&bands_[index], running, &settings);
        });
    }
    for (zdsp_delay*& delay : dry_delays_)
        delay = carve_delay(carver, k_max_latency);
}

void signal_path::prepare(const stream_format& format, const zdsp_virtualbass3_state& state) {
    sample_rate_ = format.sample_rate;
    zdsp_iir_bank_prepare(output_highpass_, format.num_inputs, sample_rate_);

    const std::int32_t low_rate = format.sample_rate / k_decimation;
    zdsp_virtualbass3_crossover_set_rate(crossover_, low_rate);
    for (zdsp_virtualbass3_band* band : bands_)
        zdsp_virtualbass3_band_set_rate(band, low_rate, format.num_frames / k_decimation);
    for (zdsp_delay* delay : dry_delays_)
        zdsp_delay_set_delay(delay, latency());

    tune(state);
    reset();
}

void signal_path::tune(const zdsp_virtualbass3_state& state) {
    constexpr auto highpass = zdsp_iir_filter_parameters_dtype_butterworth_highpass;
    constexpr auto lowpass = zdsp_iir_filter_parameters_dtype_butterworth_lowpass;
    constexpr auto shelf = zdsp_iir_filter_parameters_dtype_lowshelf;
    const auto design = [&](float* section, const zdsp_iir_filter_parameters& filter) {
        zdsp_biquad_design(&filter, sample_rate_, section);
    };
    design(input_filter_.highpass(), second_order(highpass, state.input_hp_freq));
    design(input_filter_.shelf(),
           second_order(shelf, state.input_eq_freq, state.input_eq_q, state.input_eq_gain));
    design(harmonics_lowpass_.section(0), second_order(lowpass, state.output_lp_freq));

    const auto output_filter = second_order(highpass, state.output_hp_freq);
    zdsp_iir_bank_set_filter(output_highpass_, &output_filter, 0);
    zdsp_iir_bank_design(output_highpass_);

    const auto split = crossover_settings(state);
    zdsp_virtualbass3_crossover_update(crossover_, &split);
    for (std::int32_t index = 0; index < state.number_of_bands; ++index) {
        const auto settings = band_settings(state, index);
        zdsp_virtualbass3_band_update(bands_[index], &settings);
    }
}

void signal_path::reset() {
    input_filter_.reset();
    harmonics_lowpass_.reset();
    zdsp_iir_bank_reset(output_highpass_);
    resampler_.reset();
    zdsp_virtualbass3_crossover_reset(crossover_);
    std::ranges::for_each(bands_, zdsp_virtualbass3_band_reset);
    std::ranges::for_each(dry_delays_, zdsp_delay_clear);
}

std::int32_t signal_path::latency() const {
    return resampler_.nominal_latency() + k_decimation * zdsp_virtualbass3_band_get_delay(bands_[0]);
}

const float* signal_path::process(zdsp_io_buffer& io, const zdsp_virtualbass3_state& state) {
    const std::int32_t num_frames = io.num_frames;
    input_filter_.process(io, state.input_eq_active);

    zdsp_downmix(io.channels, wet_, num_frames, io.num_channels);
    generate_harmonics(num_frames, state);

    for (std::int32_t channel = 0; channel < io.num_channels; ++channel) {
        float* samples = io.channels[channel];
        zdsp_delay_process_inplace(dry_delays_[channel], samples, num_frames);
        if (state.solo_bass)
            std::fill_n(samples, num_frames, 0.0f);
        if (!state.no_bass)
            zdsp_vec_add(samples, wet_, samples, num_frames);
    }
    zdsp_iir_bank_process_inplace(output_highpass_, io.channels, num_frames);
    return wet_;
}

void signal_path::generate_harmonics(std::int32_t num_frames, const zdsp_virtualbass3_state& state) {
    const std::int32_t low_frames = num_frames / k_decimation;
    low_block bass;
    resampler_.decimate(wet_, bass.data(), num_frames);
    // Stored tunings depend on this change of polarity.
    zdsp_vec_scale(bass.data(), -1.0f, bass.data(), low_frames);

    std::array<low_block, k_max_bands> split;
    zdsp_virtualbass3_crossover_process(crossover_, split[0].data(), split[1].data(), split[2].data(),
                                        bass.data(), low_frames);
    low_block harmonics{};
    for (std::int32_t index = 0; index < state.number_of_bands; ++index) {
        low_block generated;
        zdsp_virtualbass3_band_process(bands_[index], generated.data(), split[index].data());
        zdsp_vec_add(harmonics.data(), generated.data(), harmonics.data(), low_frames);
    }
    zdsp_vec_scale(harmonics.data(), zdsp_db_to_gain(state.harmonics_gain), harmonics.data(), low_frames);

    resampler_.interpolate(harmonics.data(), wet_, num_frames);
    harmonics_lowpass_.process(wet_, wet_, num_frames);
}

} // namespace zdsp::virtualbass3
