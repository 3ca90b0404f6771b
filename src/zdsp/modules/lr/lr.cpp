/*
 * Connects the host's parameters to a crossfade between the channels. The module keeps the fade
 * time in seconds while `crossfade` counts frames, so the length is derived again whenever the
 * time or the sample rate changes. The position must then be brought in line, either by ending the
 * fade or by settling it, since the end points depend on the length.
 */
#include "zdsp/modules/lr/lr.h"

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/truncate.h"
#include "zdsp/modules/lr/lr_crossfade.h"

#include <zdsp.nanopb.h>
#include <zdsp_lr.nanopb.h>

#include <bit>
#include <cmath>

namespace zdsp::lr {
namespace {

struct lr_module : module_base<lr_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_lr;
    static constexpr zdsp_param_description k_param_descriptions[] = {{k_param_mode, "Mode"}, {}};

    zdsp_status prepare(const stream_format& format) {
        if (!format.is_stereo())
            return ZDSP_ERR_CHANNELS;
        prepared = true;
        sample_rate = static_cast<float>(format.sample_rate);
        // Converts the stored seconds at the new rate: the default 0.01 s becomes 480 frames at
        // 48000 Hz. It has to precede `reset`, which puts the position at an end point measured in
        // that length.
        set_fade_time(fade_time);
        reset();
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        // While disabled the sound is untouched and a pending fade is completed silently, so the
        // module later resumes in its final mode.
        if (!active)
            crossfade.finish_fade();
        else if (prepared)
            crossfade.process(io.channels[0], io.channels[1], io.num_frames);
        return active && !prepared ? ZDSP_ERR_CHANNELS : ZDSP_OK;
    }

    void reset() { crossfade.finish_fade(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_settings_blob)
            return apply_settings(blob);
        // Unknown ids are turned away before the blob is read, so they get their own error
        // whatever the blob holds.
        if (blob_id != k_enable_blob && blob_id != k_mode_blob && blob_id != k_fade_time_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        const auto word = read_word<std::uint32_t>(blob);
        if (!word)
            return ZDSP_ERR_CHANNELS;

        if (blob_id == k_fade_time_blob)
            return apply_fade_time(std::bit_cast<float>(*word));
        if (blob_id == k_mode_blob) {
            crossfade.fade_to(*word);
        } else if (*word != std::uint32_t{active}) {
            // Any word but 0 switches the module on. Sending the present state again as 0 or 1
            // does not get here, and so leaves a running fade alone.
            active = *word != 0;
            crossfade.finish_fade();
        }
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        switch (blob_id) {
        case k_enable_blob:
            return out.write_word(active, ZDSP_ERR_CHANNELS);
        // Reports the mode asked for, even while the fade towards it is still under way.
        case k_mode_blob:
            return out.write_word(crossfade.mode(), ZDSP_ERR_CHANNELS);
        case k_fade_time_blob:
            return out.write_word(fade_time, ZDSP_ERR_CHANNELS);
        default:
            return ZDSP_ERR_UNKNOWN_PARAM;
        }
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        const bool is_field = zdsp_param_address_index(address) == 0;
        // Rounding serves only `k_param_mode`: 1.4 selects swap and 1.6 is refused.
        // `k_param_any_mode` truncates instead, so 2.9 selects mono.
        const auto rounded = truncate_to<std::uint32_t>(std::round(value));
        if (address == k_param_mode && rounded <= k_mode_swap)
            crossfade.fade_to(rounded);
        else if (is_field && zdsp_param_address_id(address) == k_param_any_mode)
            crossfade.fade_to(truncate_to<std::uint32_t>(value));
        else if (is_field && zdsp_param_address_id(address) == k_param_active)
            active = is_on(value);
        else
            return ZDSP_ERR_CHANNELS;
        return ZDSP_OK;
    }

    zdsp_status apply_settings(blob_view blob) {
        const auto state = decode<zdsp_lr_state>(blob, k_max_settings_bytes);
        // Checked before anything is stored, so a refused blob changes no setting.
        if (!state || !accepts_fade_time(state->fade_time))
            return ZDSP_ERR_CHANNELS;
        active = state->active;
        // The mode goes first because `apply_fade_time` settles the position on the target of the
        // mode then in force. With no fade running that is a jump.
        crossfade.redirect(state->mode);
        return apply_fade_time(state->fade_time);
    }

    zdsp_status apply_fade_time(float seconds) {
        if (!accepts_fade_time(seconds))
            return ZDSP_ERR_CHANNELS;
        // The length must be set before settling, or the position would be fitted to the old one.
        set_fade_time(seconds);
        crossfade.settle_position();
        return ZDSP_OK;
    }

    // NaN fails the comparison, and the upper bound keeps the frame count within 32 signed bits.
    // Before the first prepare the rate is 0, so any finite time that is not negative passes.
    bool accepts_fade_time(float seconds) const { return seconds >= 0.0f && seconds * sample_rate < 0x1p31f; }

    // Leaves the position where it is; callers that need it to fit the new length must settle or
    // finish the fade afterwards.
    void set_fade_time(float seconds) {
        fade_time = seconds;
        crossfade.set_length(truncate_to<std::int32_t>(seconds * sample_rate));
    }

    bool active = false;
    bool prepared = false;
    float fade_time = 0.01f;
    // 0 until prepared, which keeps the fade length at 0 as well.
    float sample_rate = 0;
    lr_crossfade crossfade;
};

} // namespace
} // namespace zdsp::lr

std::uint32_t zdsp_lr_get_memory_size() {
    return zdsp::record_size<zdsp::lr::lr_module>();
}

zdsp_status zdsp_lr_init(void* memory) {
    zdsp::memory_carver(memory).take<zdsp::lr::lr_module>();
    return ZDSP_OK;
}

zdsp_status zdsp_lr_init_static(void* memory, const zdsp_static_parameters_common* /*common*/,
                                const void* /*blob*/, std::uint32_t /*length*/) {
    return zdsp_lr_init(memory);
}

void zdsp_lr_set_fade_time(zdsp_module* module, float seconds) {
    zdsp::lr::lr_module::from(module).set_fade_time(seconds);
}

// Passes the stored time back in, so the length is recomputed from the current sample rate.
void zdsp_lr_update_fade(zdsp_module* module) {
    zdsp_lr_set_fade_time(module, zdsp::lr::lr_module::from(module).fade_time);
}
