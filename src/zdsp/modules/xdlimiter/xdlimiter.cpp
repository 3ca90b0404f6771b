/*
 * Wraps the signal path as a module: it checks formats and parameters, keeps the current settings
 * for reading back, and passes audio through only when enabled and prepared. Settings arrive as an
 * encoded blob or as a single float, are merged into the stored state, and are then handed to the
 * path. The same carving routine serves to measure the memory and to place the module in it, which
 * keeps the two in agreement.
 */
#include "zdsp/modules/xdlimiter/xdlimiter.h"

#include "zdsp/core/module_base.h"
#include "zdsp/core/validation.h"
#include "zdsp/modules/xdlimiter/signal_path.h"

#include <zdsp.nanopb.h>

#include <algorithm>
#include <span>

namespace zdsp::xdlimiter {
namespace {

static_assert(zdsp_xdlimiter_state_size <= k_max_state_bytes);

constexpr std::int32_t k_lowest_sample_rate = 8000;

// Both filters are present from the start, so a later message that lacks one always has a model to
// fall back on. Fields not named here are zero.
constexpr zdsp_xdlimiter_channel_state k_default_channel{
    .has_excursion_model = true,
    .excursion_model = {
        .has_shelving_approximation = true,
        .shelving_approximation = {.type = zdsp_iir_filter_parameters_dtype_highshelf,
                                   .fchz = 1950,
                                   .gaindb = -24,
                                   .q = 0.8f,
                                   .order = 1,
                                   .enabled = true},
        .has_peak_approximation = true,
        .peak_approximation = {.type = zdsp_iir_filter_parameters_dtype_peak,
                               .fchz = 910,
                               .gaindb = 5,
                               .q = 2,
                               .order = 1,
                               .enabled = true},
    }};

// The filters are checked whether or not their presence flags are set. The finite check keeps NaN
// and infinity away from the path.
bool is_valid_channel(const zdsp_xdlimiter_channel_state& settings) {
    return is_valid_filter(settings.excursion_model.shelving_approximation) &&
           is_valid_filter(settings.excursion_model.peak_approximation) &&
           all_finite({settings.max_excursion_db, settings.transient_overshoot_db,
                       settings.dist_suppression_db, settings.suppression_attack_rate,
                       settings.suppression_release_rate, settings.aggressiveness, settings.output_gain_db});
}

/// The new settings, with the current model's filters in place of those that they lack.
zdsp_xdlimiter_channel_state completed(zdsp_xdlimiter_channel_state settings,
                                       zdsp_xdlimiter_excursion_model model) {
    // The model comes in as a copy of the current one, and only the filters that the message
    // contains replace its own. All other fields are taken from the new settings as they are.
    if (settings.excursion_model.has_shelving_approximation)
        model.shelving_approximation = settings.excursion_model.shelving_approximation;
    if (settings.excursion_model.has_peak_approximation)
        model.peak_approximation = settings.excursion_model.peak_approximation;
    // Without this flag, nanopb would leave the merged model out when the state is encoded for
    // reading back.
    settings.has_excursion_model = true;
    settings.excursion_model = model;
    return settings;
}

/// The low band takes every second frame.
bool is_usable_block(std::int32_t num_frames) {
    return num_frames >= 2 && num_frames <= k_block && num_frames % 2 == 0;
}

struct zdsp_xdlimiter : module_base<zdsp_xdlimiter> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_xdlimiter;
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_stereo_link, "Stereo link enable"}, {}};

    zdsp_status prepare(const stream_format& format) {
        // A refused format changes nothing: after an earlier success, the module stays prepared as
        // it was.
        if (!format.is_stereo() || format.sample_rate < k_lowest_sample_rate ||
            !is_usable_block(format.num_frames))
            return ZDSP_ERR_CHANNELS;
        path.prepare(format.sample_rate, format.num_frames);
        prepared = true;
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        // A disabled module leaves the audio untouched and reports success, even if it was not
        // prepared.
        if (enabled == 0)
            return ZDSP_OK;
        // Checked again for each block, since its length may differ from the prepared one and the
        // path halves it.
        if (!prepared || io.num_channels != k_channels || !is_usable_block(io.num_frames))
            return ZDSP_ERR_CHANNELS;
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        path.process(io.channels, io.num_frames, probe);
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() { path.reset(); }
    void close() { path.close(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CODEC);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        // Decoding goes to a separate object, so a damaged blob leaves the stored state alone.
        const auto decoded = decode<zdsp_xdlimiter_state>(blob, k_max_state_bytes);
        return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CODEC);
        return blob_id == k_state_blob ? out.encode(state, k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    zdsp_processing_info get_info() const {
        return {.latency = uniform_latency(path.latency(), enabled != 0 ? k_channels : 0)};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (address != k_param_stereo_link)
            return ZDSP_ERR_CHANNELS;
        // Stored as well as applied, so that reading the state back shows the change. Only the
        // link is passed on, which spares the channels a reconfiguration.
        state.stereo_link = is_on(value);
        path.set_link(state.stereo_link);
        return ZDSP_OK;
    }

    zdsp_status apply_state(const zdsp_xdlimiter_state& requested) {
        const std::span channels(requested.channel_settings, requested.channel_settings_count);
        // Every channel is validated before anything is stored, so a message with one bad channel
        // has no effect at all.
        if (!std::ranges::all_of(channels, is_valid_channel))
            return ZDSP_ERR_CODEC;
        state.stereo_link = requested.stereo_link;
        // An empty list keeps the old count, so a message can change the stereo link alone. With a
        // count of 1, only the first channel is stored and configured.
        if (!channels.empty())
            state.channel_settings_count = requested.channel_settings_count;
        for (std::size_t c = 0; c < channels.size(); ++c)
            state.channel_settings[c] = completed(channels[c], state.channel_settings[c].excursion_model);
        path.configure(state);
        return ZDSP_OK;
    }

    zdsp_xdlimiter_state state{k_channels, {k_default_channel, k_default_channel}};
    // Processing stays off until the enable blob sets this to a nonzero value.
    std::int32_t enabled = 0;
    bool prepared = false;
    signal_path path;
};

zdsp_status carve_module(memory_carver& carver) {
    auto* self = carver.take<zdsp_xdlimiter>();
    // While measuring, there is no placed module to work on, so a temporary path goes through the
    // same carving steps. When placing, the path must be the one inside the module, because its
    // address goes to the STFT.
    if (!carver.placing())
        return signal_path().carve(carver);
    const zdsp_status status = self->path.carve(carver);
    // Must follow carving, since it writes to the limiters. It does not touch the STFT, so it can
    // run even when that failed to start.
    self->path.configure(self->state);
    return status;
}

} // namespace
} // namespace zdsp::xdlimiter

std::uint32_t zdsp_xdlimiter_get_memory_size() {
    return zdsp::measure(zdsp::xdlimiter::carve_module);
}

zdsp_status zdsp_xdlimiter_init(void* memory) {
    zdsp::memory_carver carver(memory);
    return zdsp::xdlimiter::carve_module(carver);
}

std::uint32_t zdsp_xdlimiter_get_memory_size_static(const zdsp_static_parameters_common* /*common*/,
                                                    const void* /*blob*/, std::uint32_t /*length*/) {
    return zdsp_xdlimiter_get_memory_size();
}

zdsp_status zdsp_xdlimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                       const void* /*blob*/, std::uint32_t /*length*/) {
    // Any static parameters other than the built-in ones are refused before the memory is touched.
    return *common == zdsp::k_builtin_static_parameters ? zdsp_xdlimiter_init(memory) : ZDSP_ERR_CHANNELS;
}
