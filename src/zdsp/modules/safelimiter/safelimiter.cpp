/*
 * Limits the long-term loudness of a stereo signal with a slow dynamics processor that follows the
 * RMS level. Its two adjustable values, a threshold and a maximum attenuation, come from the state
 * blob or from float parameters. Both routes end in `apply_state`, which stores them and rebuilds
 * the full parameter set for the processor. The module, its gain buffer and the processor are
 * carved from one block, and the default state is applied as the last step of that layout.
 */
#include "zdsp/modules/safelimiter/safelimiter.h"

#include "zdsp/core/gain_probe.h"
#include "zdsp/core/mband_dynamics.h"
#include "zdsp/core/module_base.h"

#include <zdsp.nanopb.h>
#include <zdsp_safelimiter.nanopb.h>

namespace zdsp::safelimiter {
namespace {

static_assert(zdsp_safelimiter_state_size <= k_max_state_bytes);

using state_record = zdsp_safelimiter_state;

// Limiting starts at -12.5 dB and takes away at most 7.5 dB.
constexpr state_record k_default_state{.max_attenuation_dB = 7.5f, .threshold_dB = -12.5f};
constexpr std::int32_t k_frames_per_gain = 64;

// Only the threshold and the largest reduction vary; the rest is fixed. The level is averaged over
// 2 seconds and the attack and release take 1 second, so short peaks pass and only sustained
// loudness is reduced.
zdsp_dynamics_light_parameters limiter_settings(const state_record& state) {
    zdsp_dynamics_light_parameters settings{};
    settings.mode = zdsp_dynamics_light_parameters_dmode_limiter;
    settings.threshold_db = state.threshold_dB;
    settings.max_reduction_db = state.max_attenuation_dB;
    // Almost no knee, so the reduction sets in practically at the threshold itself.
    settings.knee_width_dB = 0.0001f;
    settings.rms_mode = 1;
    settings.rms_smoothing_time_ms = 2000;
    settings.alpha_attack_ms = 1000;
    settings.alpha_release_ms = 1000;
    // One gain is computed for every 64 frames.
    settings.sidechain_subsampling_factor = k_frames_per_gain;
    return settings;
}

struct safelimiter_module : module_base<safelimiter_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_safelimiter;
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_max_attenuation, "Max attenuation"}, {k_param_threshold, "Threshold"}, {}};

    zdsp_status prepare(const stream_format& format) {
        if (!format.is_stereo())
            return ZDSP_ERR_CHANNELS;
        zdsp_mband_dynamics_prepare(&limiter, format.sample_rate);
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        if (io.num_frames / k_frames_per_gain > common.max_frames) // the size of the gain buffer
            return ZDSP_ERR_CHANNELS;
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        // The input and output probes fire even while the module is disabled, when both show the
        // same audio. The level is reported only after processing, which is what updates it.
        if (enabled != 0) {
            zdsp_mband_dynamics_process(&limiter, io.num_frames, io.num_channels, io.channels, nullptr);
            zdsp_probe_emit_scalar(&probe, k_probe_level_db, zdsp_dynamics_get_rms_level_db(limiter.full));
        }
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    // Clears the running state of the processor but keeps the parameters and the enable flag.
    void reset() { zdsp_mband_dynamics_reset(&limiter); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CODEC);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        const auto decoded = decode<state_record>(blob, k_max_state_bytes);
        // A blob that does not decode leaves the current state in force.
        return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_BUFFER_TOO_SMALL);
        return blob_id == k_state_blob ? out.encode(state, k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    // Each address replaces one value and takes the other from the current state. The braces fill
    // the record by position, the maximum attenuation first. Since `apply_state` stores the
    // result, float changes read back in the state blob.
    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (address == k_param_max_attenuation)
            return apply_state({value, state.threshold_dB});
        if (address == k_param_threshold)
            return apply_state({state.max_attenuation_dB, value});
        return ZDSP_ERR_UNKNOWN_PARAM;
    }

    void set_probe_callback(zdsp_probe_callback callback, void* context) {
        zdsp_probe_set(&probe, callback, context);
        // The gains arise inside the processor, so it is handed the probe to report them itself.
        // The probe has to be set first.
        forward_gains_to_probe<k_probe_gains>(limiter.full, probe);
    }

    // The values are passed on as given, without a range check. `limiter.full` must already be in
    // place, because the parameters are written through it.
    zdsp_status apply_state(const state_record& requested) {
        state = requested;
        const auto settings = limiter_settings(state);
        zdsp_dynamics_set_parameters(limiter.full, &settings);
        return ZDSP_OK;
    }

    zdsp_static_parameters_common common{};
    std::int32_t enabled = 0;
    // Empty until the layout applies the default state.
    state_record state{};
    zdsp_mband_dynamics limiter{};
};

void carve_module(memory_carver& carver, const zdsp_static_parameters_common& common) {
    auto* self = carver.take<safelimiter_module>();
    // The buffer is taken before the processor, which receives its address.
    auto* gains = carver.take<float>(common.max_frames);
    const auto limiter = carve_mband_dynamics(carver, true, 0, gains, 1);
    // A measuring pass ends here, because there is no record to write to yet.
    if (!carver.placing())
        return;
    self->common = common;
    self->limiter = limiter;
    // Has to follow the assignment of `limiter`, which `apply_state` writes through.
    self->apply_state(k_default_state);
}

} // namespace
} // namespace zdsp::safelimiter

std::uint32_t zdsp_safelimiter_get_memory_size() {
    return zdsp_safelimiter_get_memory_size_static(&zdsp::k_builtin_static_parameters, nullptr, 0);
}

zdsp_status zdsp_safelimiter_init(void* memory) {
    return zdsp_safelimiter_init_static(memory, &zdsp::k_builtin_static_parameters, nullptr, 0);
}

std::uint32_t zdsp_safelimiter_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                      const void* /*blob*/, std::uint32_t /*length*/) {
    // The same routine measures and places, so the size matches the layout as long as the common
    // parameters are the same.
    return zdsp::measure(zdsp::safelimiter::carve_module, *common);
}

zdsp_status zdsp_safelimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                         const void* /*blob*/, std::uint32_t /*length*/) {
    zdsp::memory_carver carver(memory);
    // The common parameters are copied into the module, so the caller's record may go away
    // afterwards.
    zdsp::safelimiter::carve_module(carver, *common);
    return ZDSP_OK;
}
