#include "zdsp/modules/virtualbass3/virtualbass3.h"

#include "zdsp/core/module_base.h"
#include "zdsp/modules/virtualbass3/signal_path.h"

#include <zdsp.nanopb.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zdsp::virtualbass3 {
namespace {

static_assert(zdsp_virtualbass3_state_size <= k_max_state_bytes);

using state_record = zdsp_virtualbass3_state;

constexpr state_record k_default_state{
    .width = 150,
    .slope = 17,
    .harmonic_region = 88,
    .highest_fundamental = 60,
    .number_of_bands = 2,
    .harmonics_gain = 6,
    .input_hp_freq = 15,
    .input_eq_active = true,
    .input_eq_freq = 60,
    .input_eq_gain = 6,
    .input_eq_q = 0.7f,
    .output_hp_freq = 60,
    .output_lp_freq = 160,
};

struct float_field {
    std::uint32_t number;
    float state_record::*member;
    float min;
    float max;

    bool accepts(float value) const { return value >= min && value <= max; }
};

constexpr float_field k_float_fields[] = {
    {zdsp_virtualbass3_state_width_tag, &state_record::width, 100, 200},
    {zdsp_virtualbass3_state_slope_tag, &state_record::slope, 0, 30},
    {zdsp_virtualbass3_state_harmonic_region_tag, &state_record::harmonic_region, 10, 300},
    {zdsp_virtualbass3_state_highest_fundamental_tag, &state_record::highest_fundamental, 10, 300},
    {zdsp_virtualbass3_state_harmonics_gain_tag, &state_record::harmonics_gain, -20, 40},
    {zdsp_virtualbass3_state_input_hp_freq_tag, &state_record::input_hp_freq, 10, 42.87f},
    {zdsp_virtualbass3_state_input_eq_freq_tag, &state_record::input_eq_freq, 20, 200},
    {zdsp_virtualbass3_state_input_eq_gain_tag, &state_record::input_eq_gain, -40, 20},
    {zdsp_virtualbass3_state_input_eq_q_tag, &state_record::input_eq_q, 0.01f, 10},
    {zdsp_virtualbass3_state_output_hp_freq_tag, &state_record::output_hp_freq, 20, 300},
    {zdsp_virtualbass3_state_output_lp_freq_tag, &state_record::output_lp_freq, 100, 1000},
};

bool is_valid(const state_record& state) {
    return state.number_of_bands >= 1 && state.number_of_bands <= k_max_bands &&
           std::ranges::all_of(k_float_fields,
                               [&](const auto& field) { return field.accepts(state.*field.member); });
}

bool is_supported(const stream_format& format) {
    return format.is_symmetric() && format.num_inputs >= 1 && format.num_inputs <= k_max_channels &&
           format.sample_rate >= 8000 && format.sample_rate <= 48000 && format.num_frames >= k_decimation &&
           format.num_frames <= k_max_frames && format.num_frames % k_decimation == 0;
}

/// The state with one field replaced; nothing for an address that names no field.
std::optional<state_record> with_field(state_record state, zdsp_param_address address, float value) {
    if (address == k_param_input_eq_gain)
        address = zdsp_virtualbass3_state_input_eq_gain_tag;
    else if (address == k_param_harmonics_gain)
        address = zdsp_virtualbass3_state_harmonics_gain_tag;
    if (zdsp_param_address_index(address) != 0)
        return std::nullopt;

    const std::uint32_t number = zdsp_param_address_id(address);
    const auto* field = std::ranges::find(k_float_fields, number, &float_field::number);
    if (field != std::end(k_float_fields))
        state.*field->member = value;
    else if (number == zdsp_virtualbass3_state_solo_bass_tag)
        state.solo_bass = is_on(value);
    else if (number == zdsp_virtualbass3_state_no_bass_tag)
        state.no_bass = is_on(value);
    else if (number == zdsp_virtualbass3_state_input_eq_active_tag)
        state.input_eq_active = is_on(value);
    else if (number == zdsp_virtualbass3_state_number_of_bands_tag && std::abs(value) < k_max_bands + 1)
        state.number_of_bands = static_cast<std::int32_t>(value);
    else
        return std::nullopt;
    return state;
}

struct virtualbass3_module : module_base<virtualbass3_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_virtualbass3;
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_input_eq_gain, "Gain of input-eq shelf filter"},
        {k_param_harmonics_gain, "Gain of added harmonics"},
        {}};

    zdsp_status prepare(const stream_format& requested) {
        if (!is_supported(requested))
            return ZDSP_ERR_CHANNELS;
        format = requested;
        path.prepare(format, state);
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        if (!enabled)
            return ZDSP_OK;
        if (!is_prepared() || io.num_channels != format.num_inputs || io.num_frames != format.num_frames)
            return ZDSP_ERR_CHANNELS;
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        const float* harmonics = path.process(io, state);
        zdsp_probe_emit_mono(&probe, k_probe_harmonics, harmonics, io.num_frames);
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() { path.reset(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        const auto decoded = decode<state_record>(blob);
        return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        return blob_id == k_state_blob ? out.encode(state, k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    zdsp_processing_info get_info() const {
        return {.latency = uniform_latency(path.latency(), enabled ? format.num_inputs : 0)};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        const auto changed = with_field(state, address, value);
        return changed ? apply_state(*changed) : ZDSP_ERR_CHANNELS;
    }

    zdsp_status apply_state(const state_record& requested) {
        if (!is_valid(requested))
            return ZDSP_ERR_CHANNELS;
        state = requested;
        if (is_prepared())
            path.tune(state);
        return ZDSP_OK;
    }

    bool is_prepared() const { return format.sample_rate != 0; }

    state_record state = k_default_state;
    bool enabled = false;
    stream_format format{};
    signal_path path;
};

void carve_module(memory_carver& carver) {
    auto* self = carver.take<virtualbass3_module>();
    const signal_path path(carver, k_default_state);
    if (carver.placing())
        self->path = path;
}

} // namespace
} // namespace zdsp::virtualbass3

std::uint32_t zdsp_virtualbass3_get_memory_size() {
    return zdsp::measure(zdsp::virtualbass3::carve_module);
}

zdsp_status zdsp_virtualbass3_init(void* memory) {
    zdsp::memory_carver carver(memory);
    zdsp::virtualbass3::carve_module(carver);
    return ZDSP_OK;
}
