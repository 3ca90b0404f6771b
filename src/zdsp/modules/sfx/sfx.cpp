/*
 * Convolves a stream in place with a filter matrix and covers a change of switch or preset with a
 * fade-out and a fade-in. The setters store the switch or decode into filter_set; once a block has
 * played, process carries the change out, walking through the phases and loading a waiting preset
 * between them. The convolver may therefore run an older filter than filter_set holds, and
 * loaded_info describes the one that runs. One carving function lays out all memory, first to
 * measure and then to place.
 */
#include "zdsp/modules/sfx/sfx.h"

#include "zdsp/core/block_fade.h"
#include "zdsp/core/claimed_latency.h"
#include "zdsp/core/io_ramp.h"
#include "zdsp/core/mimo_convolver.h"
#include "zdsp/core/module_base.h"

#include <zdsp.nanopb.h>
#include <zdsp_sfx.nanopb.h>

namespace zdsp::sfx {
namespace {

using limits_record = zdsp_sfx_static_params;

constexpr limits_record k_builtin_limits{k_builtin_max_taps, k_builtin_max_rates};
constexpr std::int32_t k_fade_frames = 4096;

// A fade-out carries the signal from before a change, a fade-in the one after it. A phase ends
// only at a block boundary: with blocks of 480 frames a fade-out takes nine, since eight cover
// only 3840 of the 4096 frames.
enum class fade_phase { none, out, in };

struct sfx_module : module_base<sfx_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_mimo;
    static constexpr zdsp_param_description k_param_descriptions[] = {{k_param_enable, "Enable"}, {}};

    zdsp_status prepare(const stream_format& format) {
        if (!format.is_symmetric() || format.num_inputs > common.num_input_channels)
            return ZDSP_ERR_CHANNELS;
        sample_rate = format.sample_rate;
        fade = fade_phase::none;
        if (load_preset())
            return ZDSP_OK;
        // A failed load leaves the convolver alone, so the filter for the previous rate has to be
        // dropped here, together with the latency reported for it.
        zdsp_mimo_convolver_clear_filter(convolver);
        loaded_info = {};
        return k_no_filter_for_rate;
    }

    zdsp_status process(const zdsp_io_buffer& io) {
        primed = true;
        if (fade != fade_phase::none)
            process_fading(io);
        else if (enabled != 0)
            convolve(io, ZDSP_MIMO_REPLACE);
        return ZDSP_OK;
    }

    // Fading out while enabled and with no preset waiting means that the module was just switched
    // on, so the dry signal is still heard. Any other fade-out plays the filter that is leaving. A
    // fade-in plays the new filter, or the untouched input if the module is now off.
    void process_fading(const zdsp_io_buffer& io) {
        const bool fading_in = fade == fade_phase::in;
        if (!fading_in && enabled != 0 && !preset_pending)
            convolve(io, ZDSP_MIMO_FEED); // The dry signal leaves while the convolver fills.
        else if (!fading_in || enabled != 0)
            convolve(io, ZDSP_MIMO_REPLACE);

        const block_gains rising = fade_in_gains(k_fade_frames, fade_remaining, io.num_frames);
        const block_gains gains = fading_in ? rising : rising.complement();
        zdsp_io_gain_ramp(&io, gains.start, gains.end);

        fade_remaining -= io.num_frames;
        if (fade_remaining <= 0)
            end_fade_phase();
    }

    void end_fade_phase() {
        fade = fade == fade_phase::out ? fade_phase::in : fade_phase::none;
        fade_remaining = k_fade_frames;
        if (preset_pending) {
            load_preset();
            // The fade-in then counts down from 4096 plus the convolver's latency, because a
            // filter loaded here, unlike one just switched on, was not fed during the fade-out.
            fade_remaining += zdsp_mimo_convolver_get_latency(convolver);
        }
    }

    void start_fade() {
        fade = fade_phase::out;
        fade_remaining = k_fade_frames;
    }

    void convolve(const zdsp_io_buffer& io, zdsp_mimo_mode mode) const {
        zdsp_mimo_convolver_process(convolver, io.channels, io.num_frames, io.num_channels, nullptr, 0, mode);
    }

    /// False, with the convolver as it was, when the preset has no matrix for the rate.
    bool load_preset() {
        // Cleared even if the load fails, so a preset without a matrix for this rate is not tried
        // again at the next fade. A later prepare still tries it for its own rate.
        preset_pending = false;
        if (!start_mimo_filter(convolver, filter_set, sample_rate))
            return false;
        loaded_info = preset_info();
        return true;
    }

    void restart_convolver() {
        // Loading a waiting preset takes the place of the reset. When nothing waits, or the load
        // fails, the reset keeps old input from sounding again.
        if (!preset_pending || !load_preset())
            zdsp_mimo_convolver_reset(convolver);
    }

    // Leaves primed set, so a change after a reset still fades.
    void reset() {
        restart_convolver();
        fade = fade_phase::none;
    }

    void close() const { zdsp_mimo_convolver_close(convolver); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        switch (blob_id) {
        case k_enable_message_blob: {
            if (blob.size() > zdsp_sfx_enable_size)
                return ZDSP_ERR_CHANNELS;
            const auto message = decode<zdsp_sfx_enable>(blob, blob.size(), blob_end::zero_tag);
            return message ? set_enabled(message->enabled ? 1 : 0) : ZDSP_ERR_CODEC;
        }
        case k_enable_blob: {
            const auto word = read_word<std::int32_t>(blob);
            // The word is stored as given, so get_param returns 5 after 5 was written. The message
            // and the float parameter store 1 or 0.
            return word ? set_enabled(*word) : ZDSP_ERR_CHANNELS;
        }
        case k_reserved_blob:
            return ZDSP_ERR_CODEC;
        case k_filter_blob:
            return set_preset(blob);
        default:
            return ZDSP_ERR_UNKNOWN_PARAM;
        }
    }

    // Only a step between zero and non-zero counts as a change: going from 1 to 5 stores the 5 but
    // starts no fade.
    zdsp_status set_enabled(std::int32_t word) {
        const bool was_enabled = std::exchange(enabled, word) != 0;
        if (!primed || was_enabled == (enabled != 0))
            return ZDSP_OK;
        // process does not feed the convolver while the module is off, so whatever input it holds
        // is out of date.
        if (enabled != 0)
            restart_convolver();
        start_fade();
        return ZDSP_OK;
    }

    // Overwrites filter_set at once, while the convolver goes on with the filter it has. OK means
    // only that the blob was decoded: the result of load_preset is not passed on.
    zdsp_status set_preset(blob_view blob) {
        if (zdsp_mimo_filter_set_decode(filter_set, blob.data(), blob.size()) != ZDSP_OK)
            return ZDSP_ERR_CODEC;
        preset_pending = true;
        if (enabled != 0 && primed)
            start_fade();
        else
            load_preset();
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CODEC);
        return blob_id == k_reserved_blob ? ZDSP_ERR_CODEC : ZDSP_ERR_UNKNOWN_PARAM;
    }

    /// A filter that only waits for the fade-out counts already, since the owner asks just after a change.
    zdsp_processing_info get_info() const {
        if (enabled == 0)
            return {};
        // A waiting preset without a matrix for this rate will not be loaded, so the values of the
        // running filter remain the right answer.
        const bool switching =
            preset_pending && zdsp_mimo_filter_set_get_matrix(filter_set, sample_rate, nullptr) != nullptr;
        return switching ? preset_info() : loaded_info;
    }

    /// The preset must have a matrix for the rate.
    zdsp_processing_info preset_info() const {
        const std::int32_t stated = zdsp_mimo_filter_set_find_rate(filter_set, sample_rate)->latency;
        return {uniform_latency(zdsp_mimo_convolver_get_latency(convolver), filter_set->num_outputs), true,
                uniform_latency(usable_latency(stated), filter_set->num_outputs)};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        const bool is_field = zdsp_param_address_index(address) == 0 &&
                              zdsp_param_address_id(address) == zdsp_sfx_enable_enabled_tag;
        return is_field || address == k_param_enable ? set_enabled(is_on(value) ? 1 : 0) : ZDSP_ERR_CHANNELS;
    }

    zdsp_static_parameters_common common{};
    std::int32_t enabled = 0;
    std::int32_t sample_rate = 0;
    /// A block has played, so a change must fade.
    bool primed = false;
    /// Only during a fade-out, at whose end it is loaded.
    bool preset_pending = false;
    fade_phase fade = fade_phase::none;
    // Frames left in the current phase. It can exceed k_fade_frames after a preset was loaded.
    std::int32_t fade_remaining = 0;
    /// Of the filter in the convolver, which may be older than the preset.
    zdsp_processing_info loaded_info{};
    zdsp_mimo_convolver* convolver = nullptr;
    zdsp_mimo_filter_set* filter_set = nullptr;
};

bool are_usable(const zdsp_static_parameters_common& common, const limits_record& limits) {
    // At most 536870911, so that inputs * outputs and 2 * block in carve_module stay within 32
    // bits: the largest doubled block is 1073741822.
    constexpr std::int32_t k_largest = std::numeric_limits<std::int32_t>::max() / 4;
    return common.num_input_channels > 0 && common.num_output_channels > 0 &&
           count_of({common.num_input_channels, common.num_output_channels}) <= k_largest &&
           common.max_frames > 0 && common.max_frames <= k_largest && limits.max_taps > 0 &&
           limits.max_rates > 0;
}

// Runs both to measure and to place. With unusable limits it stops after taking the module itself,
// so a size still comes out and the refusal shows only in init.
zdsp_status carve_module(memory_carver& carver, const zdsp_static_parameters_common& common,
                         const limits_record& limits) {
    auto* self = carver.take<sfx_module>();
    if (!are_usable(common, limits))
        return ZDSP_ERR_CHANNELS;
    const auto [inputs, outputs, block] = common;
    // The last argument rounds the taps up to whole blocks: with blocks of 1024 frames, 8192 taps
    // give 8191 / 1024 + 1 = 8, and 8193 give 9.
    auto* convolver =
        carve_mimo_convolver(carver, 2 * block, inputs, outputs, (limits.max_taps - 1) / block + 1);
    auto* filter_set = carve_mimo_filter_set(carver, limits.max_rates, inputs * outputs, limits.max_taps);
    // Tested only after both parts are carved, so a measured size includes the filter set even if
    // the convolver comes back null.
    if (convolver == nullptr)
        return ZDSP_ERR_CHANNELS;
    self->common = common;
    self->convolver = convolver;
    self->filter_set = filter_set;
    return ZDSP_OK;
}

zdsp_status init(void* memory, const zdsp_static_parameters_common& common, const limits_record& limits) {
    // Measuring first refuses a layout that is too large before anything is placed in memory.
    if (measure(carve_module, common, limits) == memory_carver::k_too_large)
        return ZDSP_ERR_CHANNELS;
    memory_carver carver(memory);
    return carve_module(carver, common, limits);
}

} // namespace
} // namespace zdsp::sfx

std::uint32_t zdsp_sfx_get_memory_size() {
    return zdsp::measure(zdsp::sfx::carve_module, zdsp::k_builtin_static_parameters,
                         zdsp::sfx::k_builtin_limits);
}

zdsp_status zdsp_sfx_init(void* memory) {
    return zdsp::sfx::init(memory, zdsp::k_builtin_static_parameters, zdsp::sfx::k_builtin_limits);
}

std::uint32_t zdsp_sfx_get_memory_size_static(const zdsp_static_parameters_common* common, const void* blob,
                                              std::uint32_t length) {
    using namespace zdsp::sfx;
    const auto limits = zdsp::decode<limits_record>(zdsp::make_blob_view(blob, length));
    // A blob that cannot be decoded yields all-zero limits, which are_usable rejects, so the size
    // covers only the module. The matching init answers ZDSP_ERR_CODEC.
    return zdsp::measure(carve_module, *common, limits.value_or(limits_record{}));
}

zdsp_status zdsp_sfx_init_static(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                                 std::uint32_t length) {
    const auto limits = zdsp::decode<zdsp::sfx::limits_record>(zdsp::make_blob_view(blob, length));
    return limits ? zdsp::sfx::init(memory, *common, *limits) : ZDSP_ERR_CODEC;
}
