/*
 * Wraps a dynamics processor, set up as a limiter by default, as a module that works in place on
 * the stream's channels. Two switches gate it: the module's own, set through the enable blob, and
 * the limiter's, which is part of the state blob. Memory is carved in one piece, first measured
 * and then placed, and the default settings are loaded at that point. After init, prepare() passes
 * on the sample rate before process() runs.
 */
#include "zdsp/modules/bvlimiter/bvlimiter.h"

#include "zdsp/core/gain_probe.h"
#include "zdsp/core/module_base.h"

#include <zdsp.nanopb.h>
#include <zdsp_bvlimiter.nanopb.h>

namespace zdsp::bvlimiter {
namespace {

// get_param() encodes the state with this limit, so a schema that outgrows it should fail at
// compile time rather than when the state is read.
static_assert(zdsp_bvlimiter_state_size <= k_max_state_bytes);

constexpr std::int32_t k_max_channels = k_builtin_static_parameters.num_input_channels;
constexpr std::int32_t k_max_frames = k_builtin_static_parameters.max_frames;
// Incoming blobs may be longer than the encoded state, because callers can pad them with zeros;
// the decoder is told to treat a zero tag as the end.
constexpr std::uint32_t k_max_padded_state_bytes = 256;

constexpr zdsp_dynamics_light_parameters k_default_settings{
    .alpha_release_ms = 25,
    .alpha_attack_ms = 8,
    .hold_time_ms = 10,
    .threshold_db = -1,
    .max_reduction_db = 50,
    .lookahead_time_ms = 6,
    .sidechain_subsampling_factor = 1,
    .rms_smoothing_time_ms = 20,
    .knee_width_dB = 0.0001f,
    .mode = zdsp_dynamics_light_parameters_dmode_limiter,
};

struct bvlimiter_module : module_base<bvlimiter_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_bvlimiter;

    zdsp_status prepare(const stream_format& format) {
        // The limiter writes back into the channels it reads, so inputs and outputs must be equal
        // in number.
        if (!format.is_symmetric() || format.num_inputs > k_max_channels)
            return ZDSP_ERR_CHANNELS;
        zdsp_mband_dynamics_prepare(&limiter, format.sample_rate);
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        // The buffer handed to the limiter in carve_module() holds k_max_frames floats, so a
        // longer block is refused before any audio is touched.
        if (io.num_frames > k_max_frames)
            return ZDSP_ERR_CHANNELS;
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        // When off, the audio passes unchanged, yet both probes still fire, so an observer sees
        // equal input and output.
        if (enabled != 0)
            zdsp_mband_dynamics_process(&limiter, io.num_frames, io.num_channels, io.channels, nullptr);
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() { zdsp_mband_dynamics_reset(&limiter); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        if (blob.size() > k_max_padded_state_bytes)
            return ZDSP_ERR_CHANNELS;
        // Decoded into a separate record and applied only on success, so a malformed blob leaves
        // the current settings in force.
        const auto state = decode<zdsp_bvlimiter_state>(blob, k_max_padded_state_bytes, blob_end::zero_tag);
        if (!state)
            return ZDSP_ERR_CODEC;
        zdsp_dynamics_set_parameters(limiter.full, &state->dynamics);
        limiter.enabled = state->enabled ? 1 : 0;
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        zdsp_bvlimiter_state state{.has_dynamics = true, .enabled = limiter.enabled != 0};
        zdsp_dynamics_get_parameters(limiter.full, &state.dynamics);
        return out.encode(state, k_max_state_bytes);
    }

    zdsp_processing_info get_info() const {
        // With either switch off an empty info is returned. A host that compensates for latency
        // therefore has to ask again after changing either switch, or the lookahead.
        if (enabled == 0 || limiter.enabled == 0)
            return {};
        return {.latency =
                    uniform_latency(zdsp_dynamics_get_latency(limiter.full), common.num_input_channels)};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        // An index equal to the dynamics tag addresses a nested field: that level is popped and
        // the rest goes to the processor, whose handling does not affect the status returned.
        // Index 0 means a field of the state itself, of which only the limiter's switch is
        // accepted; the module's own switch cannot be reached from here.
        const std::uint32_t index = zdsp_param_address_index(address);
        if (index == zdsp_bvlimiter_state_dynamics_tag)
            zdsp_dynamics_set_float_param(limiter.full, zdsp_param_address_pop_index(address), value);
        else if (index == 0 && zdsp_param_address_id(address) == zdsp_bvlimiter_state_enabled_tag)
            limiter.enabled = is_on(value) ? 1 : 0;
        else
            return ZDSP_ERR_CHANNELS;
        return ZDSP_OK;
    }

    void set_probe_callback(zdsp_probe_callback callback, void* context) {
        // Set first, so that the gain forwarding below is given a probe that already has the new
        // callback.
        zdsp_probe_set(&probe, callback, context);
        forward_gains_to_probe<k_probe_gains>(limiter.full, probe);
    }

    zdsp_static_parameters_common common{};
    // The module's own switch starts at 0, so audio passes through until the enable blob turns it
    // on.
    std::int32_t enabled = 0;
    zdsp_mband_dynamics limiter{};
};

void carve_module(memory_carver& carver, const zdsp_static_parameters_common& common) {
    auto* self = carver.take<bvlimiter_module>();
    // The float buffer is an argument, so it is carved before the parts of the limiter. Both
    // passes must carve in this same order for the measured size to fit.
    const auto limiter = carve_mband_dynamics(carver, true, 0, carver.take<float>(k_max_frames), 1);
    if (!carver.placing())
        return;
    self->common = common;
    self->limiter = limiter;
    zdsp_dynamics_set_parameters(limiter.full, &k_default_settings);
}

} // namespace
} // namespace zdsp::bvlimiter

std::uint32_t zdsp_bvlimiter_get_memory_size() {
    return zdsp::measure(zdsp::bvlimiter::carve_module, zdsp::k_builtin_static_parameters);
}

zdsp_status zdsp_bvlimiter_init(void* memory) {
    return zdsp_bvlimiter_init_static(memory, &zdsp::k_builtin_static_parameters, nullptr, 0);
}

zdsp_status zdsp_bvlimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                       const void* /*blob*/, std::uint32_t /*length*/) {
    // The layout is sized by k_max_frames and not by the caller's value, so the size reported by
    // zdsp_bvlimiter_get_memory_size() holds for each configuration accepted here.
    if (common->max_frames > zdsp::bvlimiter::k_max_frames)
        return ZDSP_ERR_CHANNELS;
    zdsp::memory_carver carver(memory);
    zdsp::bvlimiter::carve_module(carver, *common);
    return ZDSP_OK;
}

zdsp_mband_dynamics* zdsp_bvlimiter_dynamics_parameters(zdsp_module* module) {
    return &zdsp::bvlimiter::bvlimiter_module::from(module).limiter;
}
