/*
 * Derives a mono bass signal from the inputs and writes it to both outputs. The inputs are mixed
 * to mono and decimated, shape_bass() filters, splits, processes and scales the signal at the low
 * rate, and the result is interpolated back. State lives in one struct carved from the owner's
 * memory together with its bank, low-pass and devices. Carve or init first, then prepare for the
 * rate, then process; parameters can be set without preparing again.
 */
#include "zdsp/modules/bv3/virtualbass.h"

#include "zdsp/core/downmix.h"
#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/bv3/band_fir.h"
#include "zdsp/modules/bv3/bass_filters.h"
#include "zdsp/modules/bv3/nld.h"
#include "zdsp/modules/bv3/single_filter.h"

#include <algorithm>
#include <array>

using namespace zdsp::bv3;

struct zdsp_virtualbass {
    bool enabled = false;
    bool harmonics_enable = true;
    std::int32_t channels = 0;
    // Kept beside the linear gain so that reading the parameters returns exactly the dB value that
    // was set. Change both through set_gain(), or they drift apart.
    float bass_gain_db = 0;
    float bass_gain = 1;

    zdsp_multirate_bank* bank = nullptr;
    zdsp_iir_bank* lowpass = nullptr;
    zdsp_band_fir low_fir{};
    zdsp_band_fir high_fir{};
    zdsp_nld* nld_1 = nullptr;
    zdsp_nld* nld_2 = nullptr;

    // Scratch for one block. The mix holds the full-rate downmix first and then, in place, the
    // low-rate bass, while the two bands exist only at the low rate: 256 / 4 = 64 samples.
    std::array<float, k_max_bass_block> mix{};
    std::array<float, k_max_bass_block / k_bass_decimation> low_band{};
    std::array<float, k_max_bass_block / k_bass_decimation> high_band{};
};

namespace {

constexpr zdsp_multirate_config k_bank{.block_size = k_max_bass_block,
                                       .max_taps = k_decimation_taps,
                                       .num_decimator_channels = 1,
                                       .num_interpolator_channels = 1,
                                       .num_stages = 1};

constexpr zdsp_iir_filter_parameters k_lowpass = butterworth_lowpass(260, 2);
/// Its group delay in the bass, in full-rate samples.
constexpr std::int32_t k_lowpass_latency = 44;

constexpr nld_design k_low_device{.highpass_hz = 20,
                                  .highpass_order = 4,
                                  .ballistics = {.attack_ms = 6, .release_ms = 100, .release_shape = 0.8f},
                                  .hold_ms = 3,
                                  .lookahead_ms = 3};
constexpr nld_design k_upper_device{.highpass_hz = 20,
                                    .highpass_order = 4,
                                    .ballistics = {.attack_ms = 3, .release_ms = 80, .release_shape = 1},
                                    .hold_ms = 3,
                                    .lookahead_ms = 3};

void load(zdsp_band_fir& fir, const bass_band_taps& taps) {
    zdsp_band_fir_set_taps(&fir, taps.data(), static_cast<std::int32_t>(taps.size()), k_bass_band_latency);
}

// The taps depend on the sample rate, so this runs again on each prepare. The rate passed is the
// full one, not that of the decimated signal.
void load_fir_filters(zdsp_virtualbass& section, std::int32_t sample_rate) {
    const zdsp_multirate_stage* const stages[] = {&k_decimation_stage};
    zdsp_multirate_set_stages(section.bank, stages);
    load(section.low_fir, low_bass_taps(sample_rate));
    load(section.high_fir, upper_bass_taps(sample_rate));
}

void set_gain(zdsp_virtualbass& section, float gain_db) {
    section.bass_gain_db = gain_db;
    section.bass_gain = zdsp_db_to_gain(gain_db);
}

/// All that happens at the low rate, in place.
void shape_bass(zdsp_virtualbass& section, float* bass, std::int32_t count) {
    // Both band filters read the low-passed bass, so it may be overwritten by the sum only after
    // the second of them has run.
    zdsp_iir_bank_process_inplace(section.lowpass, &bass, count);
    zdsp_band_fir_process(&section.low_fir, bass, section.low_band.data(), count);
    zdsp_band_fir_process(&section.high_fir, bass, section.high_band.data(), count);
    // With harmonics off the two filtered bands go straight into the sum, and the devices are not
    // advanced. zdsp_virtualbass_get_latency() leaves their delay out in the same case.
    if (section.harmonics_enable) {
        zdsp_nld_process(section.nld_1, section.low_band.data(), count);
        zdsp_nld_process(section.nld_2, section.high_band.data(), count);
    }
    zdsp_vec_add(section.low_band.data(), section.high_band.data(), bass, count);
    zdsp_vec_scale(bass, section.bass_gain, bass, count);
}

} // namespace

// Runs once to measure and once to place, so the sequence of carve calls must not depend on the
// pass. Pointers are stored only when placing, as there is no section to write to before that.
zdsp_virtualbass* zdsp::bv3::carve_virtualbass(memory_carver& carver) {
    auto* section = carver.take<zdsp_virtualbass>();
    auto* bank = carve_multirate(carver, k_bank);
    auto* lowpass = carve_single_filter(carver, k_lowpass);
    auto* low_device = carve_nld(carver, k_low_device);
    auto* upper_device = carve_nld(carver, k_upper_device);
    if (carver.placing()) {
        section->bank = bank;
        section->lowpass = lowpass;
        section->nld_1 = low_device;
        section->nld_2 = upper_device;
        // Gives the FIR filters taps and a latency from the start; zdsp_virtualbass_prepare()
        // replaces them for the actual rate.
        load_fir_filters(*section, 48000);
    }
    return section;
}

std::uint32_t zdsp_virtualbass_get_memory_size() {
    return zdsp::measure(carve_virtualbass);
}

void zdsp_virtualbass_init(zdsp_virtualbass** handle, std::int8_t** running) {
    *handle = zdsp::place(running, carve_virtualbass);
}

std::int32_t zdsp_virtualbass_prepare(zdsp_virtualbass* section, std::int32_t channels,
                                      std::int32_t sample_rate, std::int32_t /*frames*/) {
    // The low-pass and the devices run after decimation and must be prepared for that rate, 12000
    // Hz for a 48000 Hz stream. With the full rate their frequencies and times would be off by a
    // factor of 4.
    const std::int32_t low_rate = sample_rate / k_bass_decimation;
    section->channels = channels;
    load_fir_filters(*section, sample_rate);
    zdsp_iir_bank_prepare(section->lowpass, 1, low_rate);
    zdsp_nld_prepare(section->nld_1, low_rate);
    zdsp_nld_prepare(section->nld_2, low_rate);
    return 0;
}

// Clears signal history only; the switches, the gain and the taps stay as they are.
void zdsp_virtualbass_reset(zdsp_virtualbass* section) {
    zdsp_multirate_reset(section->bank);
    zdsp_iir_bank_reset(section->lowpass);
    zdsp_band_fir_reset(&section->low_fir);
    zdsp_band_fir_reset(&section->high_fir);
    zdsp_nld_reset(section->nld_1);
    zdsp_nld_reset(section->nld_2);
}

void zdsp_virtualbass_set_parameters(zdsp_virtualbass* section,
                                     const zdsp_virtualbass_parameters* parameters) {
    if (parameters == nullptr)
        return;
    section->enabled = parameters->enabled;
    section->harmonics_enable = parameters->harmonics_enable;
    set_gain(*section, parameters->bass_gain);
    zdsp_nld_set_parameters(section->nld_1, &parameters->nld_1);
    zdsp_nld_set_parameters(section->nld_2, &parameters->nld_2);
}

void zdsp_virtualbass_get_parameters(const zdsp_virtualbass* section,
                                     zdsp_virtualbass_parameters* parameters) {
    if (parameters == nullptr)
        return;
    parameters->enabled = section->enabled;
    parameters->harmonics_enable = section->harmonics_enable;
    parameters->bass_gain = section->bass_gain_db;
    zdsp_nld_get_parameters(section->nld_1, &parameters->nld_1);
    zdsp_nld_get_parameters(section->nld_2, &parameters->nld_2);
}

void zdsp_virtualbass_set_float_param(zdsp_virtualbass* section, zdsp_param_address address, float value) {
    if (zdsp_param_address_index(address) != 0)
        return;
    switch (zdsp_param_address_id(address)) {
    case zdsp_virtualbass_parameters_enabled_tag:
        section->enabled = zdsp::is_on(value);
        return;
    case zdsp_virtualbass_parameters_bass_gain_tag:
        return set_gain(*section, value);
    case zdsp_virtualbass_parameters_harmonics_enable_tag:
        section->harmonics_enable = zdsp::is_on(value);
        return;
    case zdsp_virtualbass_parameters_nld_1_tag:
        return zdsp_nld_set_float_param(section->nld_1, zdsp_param_address_pop_index(address), value);
    case zdsp_virtualbass_parameters_nld_2_tag:
        return zdsp_nld_set_float_param(section->nld_2, zdsp_param_address_pop_index(address), value);
    default:
        return;
    }
}

void zdsp_virtualbass_process(zdsp_virtualbass* section, const float* const* inputs, float* const* outputs,
                              std::int32_t num_frames) {
    // Returns before any filter runs, so their histories stay frozen while disabled and are taken
    // up again on enabling unless the owner resets the section.
    if (!section->enabled) {
        for (std::int32_t c = 0; c < section->channels; ++c)
            std::fill_n(outputs[c], num_frames, 0.0f);
        return;
    }
    // Rounds down to whole decimation steps: 250 frames give 62 low-rate frames and 248 whole
    // ones, and the last 2 are filled with silence below.
    const std::int32_t num_low_frames = num_frames / k_bass_decimation;
    const std::int32_t num_whole_frames = num_low_frames * k_bass_decimation;
    float* mix = section->mix.data();
    // The inputs are read only here, before anything is written to an output.
    zdsp_downmix(inputs, mix, num_whole_frames, section->channels);
    zdsp_multirate_analyze(section->bank, &mix, num_whole_frames, &mix, nullptr);
    shape_bass(*section, mix, num_low_frames);
    // The bank has a single interpolator channel, so this fills just the first output; the copy at
    // the end supplies the second. The tail has to be silenced before that copy for both to match.
    zdsp_multirate_synthesize(section->bank, &mix, nullptr, num_low_frames, outputs);
    std::fill(outputs[0] + num_whole_frames, outputs[0] + num_frames, 0.0f);
    zdsp_vec_copy(outputs[0], outputs[1], num_frames);
}

std::int32_t zdsp_virtualbass_get_latency(const zdsp_virtualbass* section) {
    if (!section->enabled)
        return 0;
    // The band filters and devices count in low-rate samples, so their sum is multiplied by 4 at
    // the end: 100 of them are 400 at the full rate. The devices run side by side, so the longer
    // one counts, not their sum. The result changes with both switches, so an owner that aligns
    // its channels must ask again after changing either.
    std::int32_t low_rate_latency = zdsp_band_fir_get_latency(&section->low_fir);
    if (section->harmonics_enable)
        low_rate_latency +=
            std::max(zdsp_nld_get_latency(section->nld_1), zdsp_nld_get_latency(section->nld_2));
    return zdsp_multirate_get_latency(section->bank) + k_lowpass_latency +
           k_bass_decimation * low_rate_latency;
}

bool zdsp_virtualbass_is_enabled(const zdsp_virtualbass* section) {
    return section->enabled;
}
