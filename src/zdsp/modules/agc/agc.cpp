/*
 * Levels audio in place, block by block: each channel's samples yield a gain in decibels, which
 * scales that channel or, with linking on, gives way to the smallest gain of the block. One
 * carving function lays out all the memory, for measuring as well as for placing, and ends by
 * applying the default state. Channels are worked on only once prepare has accepted a format,
 * because the channel count is zero until then. Settings come in as a whole encoded state or as
 * single floats, and the channels keep their own copies of the core ones.
 */
#include "zdsp/modules/agc/agc.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/agc/agc_channel.h"

#include <zdsp.nanopb.h>
#include <zdsp_agc.nanopb.h>

#include <algorithm>

namespace zdsp::agc {
namespace {

// The encoder's bound on a state must stay within the limit that set_param and get_param hand to
// the codec, so this fails to build when a new field outgrows it.
static_assert(zdsp_agc_state_size <= k_max_state_bytes);

// The core state has to be marked present, or apply_state would pass none of these settings to the
// channels. With them a gain stays between -1 and +12 dB.
constexpr zdsp_agc_state k_default_state{.has_core_state = true,
                                         .core_state = {.target_level_db = 1.0f,
                                                        .max_gain_change_rate_db_per_sec = 3.0f,
                                                        .max_gain_reduction_db = 1.0f,
                                                        .release_ms = 45.0f,
                                                        .attack_ms = 3.0f,
                                                        .max_gain_boost_db = 12.0f,
                                                        .freeze_level_db = -40.0f,
                                                        .hold_time_ms = 4.8f},
                                         .channel_link = false,
                                         .enabled = false};

struct agc_module : module_base<agc_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_agc;
    /// The rate of change, which would be 4, is not open to mappings.
    static constexpr zdsp_param_description k_param_descriptions[] = {{k_param_enable, "AGC enable"},
                                                                      {k_param_channel_link, "Channel link"},
                                                                      {3, "Target level [dB]"},
                                                                      {5, "Max gain reduction [dB]"},
                                                                      {6, "Release [ms]"},
                                                                      {7, "Attack [ms]"},
                                                                      {8, "Max gain boost [dB]"},
                                                                      {9, "Freeze level [dB]"},
                                                                      {10, "Hold time [ms]"},
                                                                      {}};

    // Every check comes before the first assignment, so a refused format leaves the earlier
    // preparation in force. All channels are prepared, including those beyond the format's inputs.
    zdsp_status prepare(const stream_format& format) {
        if (!format.is_symmetric() || format.num_inputs > std::ssize(channels) || format.sample_rate < 1 ||
            format.num_frames < 1 || format.num_frames > k_block_frames)
            return ZDSP_ERR_CHANNELS;
        num_prepared = format.num_inputs;
        for (zdsp_agc_channel& channel : channels)
            zdsp_agc_channel_prepare(&channel, static_cast<float>(format.sample_rate), format.num_frames);
        return ZDSP_OK;
    }

    // A block of the wrong length is refused before a probe fires or a sample changes. While the
    // module is disabled both probes still fire, but the channels see no samples, so their levels
    // and gains stand still until it is enabled again.
    zdsp_status process(zdsp_io_buffer& io) {
        if (io.num_frames != k_block_frames)
            return ZDSP_ERR_CHANNELS;
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        // A buffer may bring more channels than were prepared; the surplus passes through
        // unscaled.
        if (state.enabled)
            control_gains(io.channels, std::min(io.num_channels, num_prepared));
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() {
        for (zdsp_agc_channel& channel : channels)
            zdsp_agc_channel_reset(&channel);
    }

    // Decoding fills a separate value first, so a state that fails to decode changes nothing.
    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, state.enabled, ZDSP_ERR_CODEC);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        const auto decoded = decode<zdsp_agc_state>(blob, k_max_state_bytes);
        return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        return blob_id == k_state_blob ? out.encode(state, k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    /// A core setting goes to the channels alone, and does not show in the state.
    zdsp_status set_float_param(zdsp_param_address address, float value) {
        const std::uint32_t index = zdsp_param_address_index(address);
        const std::uint32_t id = zdsp_param_address_id(address);
        if (index == zdsp_agc_state_core_state_tag) {
            // Popping the first index leaves a bare field number, the form that the channel takes.
            // An index of 1 with id 3, for example, reaches the channel as field 3, the maximum
            // gain reduction.
            for (zdsp_agc_channel& channel : channels)
                zdsp_agc_channel_set_float_param(&channel, zdsp_param_address_pop_index(address), value);
        } else if (address == k_param_enable || (index == 0 && id == zdsp_agc_state_enabled_tag)) {
            state.enabled = is_on(value);
        } else if (index == 0 && id == zdsp_agc_state_channel_link_tag) {
            state.channel_link = is_on(value);
        } else {
            return ZDSP_ERR_CHANNELS;
        }
        return ZDSP_OK;
    }

    // Replaces the switch and the link flag along with the core settings, so a caller that wants
    // to change one field must send the others too.
    zdsp_status apply_state(const zdsp_agc_state& requested) {
        state = requested;
        if (state.has_core_state)
            for (zdsp_agc_channel& channel : channels)
                zdsp_agc_channel_set_parameters(&channel, &state.core_state);
        return ZDSP_OK;
    }

    // Needs two loops, since linking has to know every channel's gain before the first one is
    // scaled. Linking alters only what is applied: each channel goes on steering from its own
    // gain.
    void control_gains(float* const* samples, std::int32_t num_channels) {
        for (int c = 0; c < num_channels; ++c)
            zdsp_agc_channel_compute_gain(&channels[c], samples[c], &gains_db[c], channels[c].frame_size);
        zdsp_probe_emit_channels(&probe, k_probe_gains_db, gain_pointers, num_channels, 1);
        for (int c = 0; c < num_channels; ++c) {
            // Gains of 4, -1 and 6 dB become -1 dB for all three channels when linked. The range
            // is not empty here, because the loop runs only with at least one channel.
            const float gain_db =
                state.channel_link ? *std::min_element(gains_db, gains_db + num_channels) : gains_db[c];
            zdsp_vec_scale(samples[c], zdsp_db_to_gain(gain_db), samples[c], k_block_frames);
        }
    }

    zdsp_agc_state state{};
    // Spans the carved channels; its length is the count given at initialization and caps what
    // prepare accepts.
    std::span<zdsp_agc_channel> channels;
    std::int32_t num_prepared = 0;
    float* gains_db = nullptr;
    /// Each gain as a channel of its own, for the probe.
    const float** gain_pointers = nullptr;
};

// Runs once to measure and once to place, so the takes must not depend on anything but the channel
// count, or the measured size would not match the layout.
void carve_module(memory_carver& carver, std::int32_t num_channels) {
    auto* self = carver.take<agc_module>();
    auto* channels = carver.take<zdsp_agc_channel>(num_channels);
    auto* gains_db = carver.take<float>(num_channels);
    auto* gain_pointers = carver.take<const float*>(num_channels);
    // When measuring there is no module to set up, so nothing may be written before this point.
    if (!carver.placing())
        return;
    for (int c = 0; c < num_channels; ++c)
        gain_pointers[c] = &gains_db[c];
    self->channels = {channels, channels + num_channels};
    self->gains_db = gains_db;
    self->gain_pointers = gain_pointers;
    // Comes after the span is set, since apply_state walks the channels and would find none in an
    // empty span.
    self->apply_state(k_default_state);
}

} // namespace
} // namespace zdsp::agc

std::uint32_t zdsp_agc_get_builtin_memory_size() {
    return zdsp_agc_get_memory_size(&zdsp::k_builtin_static_parameters, nullptr, 0);
}

zdsp_status zdsp_agc_init_builtin(void* memory) {
    return zdsp_agc_init(memory, &zdsp::k_builtin_static_parameters, nullptr, 0);
}

std::uint32_t zdsp_agc_get_memory_size(const zdsp_static_parameters_common* common, const void* /*blob*/,
                                       std::uint32_t /*length*/) {
    // Measures with the function that zdsp_agc_init places with, so both calls need the same
    // channel count.
    return zdsp::measure(zdsp::agc::carve_module, common->num_input_channels);
}

zdsp_status zdsp_agc_init(void* memory, const zdsp_static_parameters_common* common, const void* /*blob*/,
                          std::uint32_t /*length*/) {
    // Refused before any carving, so the memory is left untouched. A count of zero is accepted and
    // gives a module without channels.
    if (common->num_input_channels < 0)
        return ZDSP_ERR_CHANNELS;
    zdsp::memory_carver carver(memory);
    zdsp::agc::carve_module(carver, common->num_input_channels);
    return ZDSP_OK;
}
