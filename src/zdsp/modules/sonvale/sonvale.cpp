/*
 * Sends a stream through a filter per channel, or scales it by a bypass gain while disabled. When
 * the switch is turned or a filter set replaced by blob after a block has played, process spends
 * one block fading the old signal out and the next fading the new one in, and a waiting set is
 * installed between the two. filter_stage owns the filters and their memory, while the module
 * keeps the switch, the gain and the fade. prepare must come first, since no channel is rendered
 * until it has set num_channels.
 */
#include "zdsp/modules/sonvale/sonvale.h"

#include "zdsp/core/claimed_latency.h"
#include "zdsp/core/io_ramp.h"
#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/sonvale/filter_stage.h"

#include <zdsp.nanopb.h>

namespace zdsp::sonvale {
namespace {

using limits_record = zdsp_sonvale_static_params;

constexpr limits_record k_builtin_limits{k_builtin_max_sections, k_builtin_max_taps, false};

/// What the next block does.
enum class fade_phase { none, out, in };

struct sonvale_module : module_base<sonvale_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_sonvale;

    zdsp_status prepare(const stream_format& format) {
        if (!format.is_symmetric() || format.num_inputs < 0 || format.num_inputs > common.num_input_channels)
            return ZDSP_ERR_CHANNELS;
        sample_rate = format.sample_rate;
        num_channels = format.num_inputs;
        // Restarts the filters for the new rate and also takes up a waiting set, even while the
        // module is disabled.
        filters.install(sample_rate);
        return ZDSP_OK;
    }

    zdsp_status process(const zdsp_io_buffer& whole) {
        if (whole.num_frames > common.max_frames)
            return ZDSP_ERR_CHANNELS;
        // Channels beyond those prepared are left as they came.
        const auto io =
            make_io_buffer(whole.channels, std::min(whole.num_channels, num_channels), whole.num_frames);
        // Set only after the length check, so a refused block does not count as played.
        primed = true;
        if (fade == fade_phase::out) {
            // What was playing: the filters, unless they have only just been switched on.
            render(io, enabled == 0 || filters.has_waiting_set());
            zdsp_io_gain_ramp(&io, 1.0f, 0.0f);
            fade = fade_phase::in;
            return ZDSP_OK;
        }
        // After a fade-out the signal is at zero, so the swap cannot be heard. A set that was
        // loaded while disabled is also taken up here if the float parameter then switches the
        // module on.
        if (enabled != 0 && filters.has_waiting_set())
            filters.install(sample_rate);
        render(io, enabled != 0);
        if (std::exchange(fade, fade_phase::none) == fade_phase::in)
            zdsp_io_gain_ramp(&io, 0.0f, 1.0f);
        return ZDSP_OK;
    }

    // Works in place. The bypass gain applies only to the unfiltered signal, and a new gain holds
    // from the next block without a ramp.
    void render(const zdsp_io_buffer& io, bool filtered) {
        if (filtered)
            return filters.process(io);
        for (int c = 0; c < io.num_channels; ++c)
            zdsp_vec_scale(io.channels[c], bypass_gain, io.channels[c], io.num_frames);
    }

    // With primed cleared, a change made before the next block takes effect without a fade.
    void reset() {
        filters.install(sample_rate);
        primed = false;
        fade = fade_phase::none;
    }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        switch (blob_id) {
        case k_enable_blob:
            return set_enabled(read_word<std::int32_t>(blob));
        case k_bypass_gain_blob:
            // A blob too short for a float leaves the gain as it was, and the size check below
            // then reports it.
            bypass_gain = read_word<float>(blob).value_or(bypass_gain);
            return blob.size() >= sizeof bypass_gain ? ZDSP_OK : ZDSP_ERR_CHANNELS;
        case k_filter_set_blob:
            return load_filter_set(blob);
        case k_bypass_gain_db_blob:
            return set_bypass_gain_db(blob);
        default:
            return ZDSP_ERR_UNKNOWN_PARAM;
        }
    }

    // A null word is a blob that could not be read. Only a step between zero and non-zero is a
    // change, though the word itself is stored as given for get_param.
    zdsp_status set_enabled(std::optional<std::int32_t> word) {
        if (!word)
            return ZDSP_ERR_CHANNELS;
        const bool was_enabled = std::exchange(enabled, *word) != 0;
        if (was_enabled == (enabled != 0))
            return ZDSP_OK;
        if (primed)
            fade = fade_phase::out;
        if (enabled != 0) {
            // The filters do not run while the module is bypassed, so their histories are out of
            // date and have to start from rest.
            filters.install(sample_rate);
            // A set loaded before the next block is now installed at once. If it waited instead,
            // process would take it for a change of filters and fade out the filtered signal
            // rather than the bypassed one.
            primed = false;
        }
        return ZDSP_OK;
    }

    // A set accepted while disabled just waits, and the next install takes it up. While enabled it
    // goes in at once if no block has played, and otherwise after a fade-out.
    zdsp_status load_filter_set(blob_view blob) {
        const zdsp_status status = filters.load(blob);
        if (status != ZDSP_OK || enabled == 0)
            return status;
        if (primed)
            fade = fade_phase::out;
        else
            filters.install(sample_rate);
        return ZDSP_OK;
    }

    zdsp_status set_bypass_gain_db(blob_view blob) {
        if (blob.size() > zdsp_sonvale_bypass_gain_size)
            return ZDSP_ERR_CHANNELS;
        const auto message = decode<zdsp_sonvale_bypass_gain>(blob, blob.size(), blob_end::zero_tag);
        if (!message)
            return ZDSP_ERR_CODEC;
        // Kept as a linear gain, so get_param returns the converted value under k_bypass_gain_blob
        // and does not know the dB blob.
        bypass_gain = zdsp_db_to_gain(message->gain_db);
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        return blob_id == k_bypass_gain_blob ? out.write_word(bypass_gain, ZDSP_ERR_CHANNELS)
                                             : ZDSP_ERR_UNKNOWN_PARAM;
    }

    // A waiting set counts already, because the latency comes from the filter that the next
    // install would choose. Channels beyond the size of the result's array are not reported.
    zdsp_processing_info get_info() const {
        zdsp_processing_info info{.filter_latency_per_channel = true};
        if (enabled == 0)
            return info;
        const int reported = std::min<int>(num_channels, std::size(info.filter_latency.channel));
        for (int c = 0; c < reported; ++c)
            info.filter_latency.channel[c] = usable_latency(filters.latency(sample_rate, c));
        update_latency_stats(info.filter_latency, reported);
        return info;
    }

    // Both parameters are written directly and hold from the next block. The gain is linear here,
    // not in dB.
    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (zdsp_param_address_index(address) != 0)
            return ZDSP_ERR_CHANNELS;
        if (zdsp_param_address_id(address) == k_param_bypass_gain)
            bypass_gain = value;
        else if (zdsp_param_address_id(address) == k_param_enable)
            enabled = is_on(value) ? 1 : 0;
        else
            return ZDSP_ERR_CHANNELS;
        return ZDSP_OK;
    }

    zdsp_static_parameters_common common{};
    std::int32_t enabled = 0;
    std::int32_t sample_rate = 0;
    std::int32_t num_channels = 0;
    float bypass_gain = 1.0f;
    /// A block has played since the last reset or enabling, so a change must fade.
    bool primed = false;
    fade_phase fade = fade_phase::none;
    // Holds only pointers into the carved memory and a few plain values, so carve_module can build
    // it on the stack and copy it in.
    filter_stage filters;
};

/// An empty filter set is a valid one, so missing bytes must not be taken for it.
constexpr zdsp_module_ops k_ops = [] {
    zdsp_module_ops ops = k_module_ops<sonvale_module>;
    // Replaces the general entry so that the pointer can be compared with the length before both
    // become a view. Null with length 0 still passes, as an empty set.
    ops.set_param = [](zdsp_module* self, std::int32_t blob_id, const void* data, std::uint32_t length) {
        if (blob_id == k_filter_set_blob && data == nullptr && length != 0)
            return ZDSP_ERR_CHANNELS;
        return sonvale_module::from(self).set_param(blob_id, make_blob_view(data, length));
    };
    return ops;
}();

void carve_module(memory_carver& carver, const zdsp_static_parameters_common& common,
                  const limits_record& limits) {
    auto* self = carver.take<sonvale_module>();
    // Built as a local because its constructor does the carving, which has to happen when
    // measuring too, when there is no module to write to.
    const filter_stage filters(carver, common, limits);
    if (!carver.placing())
        return;
    self->ops = &k_ops;
    self->common = common;
    self->filters = filters;
}

zdsp_status init(void* memory, const zdsp_static_parameters_common& common, const limits_record& limits) {
    // All refusals come before the carver receives the memory, so a refused init writes nothing to
    // it.
    if (common.num_input_channels < 1 || common.max_frames < 1 || limits.max_taps < 1 ||
        measure(carve_module, common, limits) == memory_carver::k_too_large)
        return ZDSP_ERR_CHANNELS;
    memory_carver carver(memory);
    carve_module(carver, common, limits);
    return ZDSP_OK;
}

} // namespace
} // namespace zdsp::sonvale

std::uint32_t zdsp_sonvale_get_memory_size() {
    using namespace zdsp::sonvale;
    return zdsp::measure(carve_module, zdsp::k_builtin_static_parameters, k_builtin_limits);
}

zdsp_status zdsp_sonvale_init(void* memory) {
    return zdsp::sonvale::init(memory, zdsp::k_builtin_static_parameters, zdsp::sonvale::k_builtin_limits);
}

std::uint32_t zdsp_sonvale_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                  const void* blob, std::uint32_t length) {
    using namespace zdsp::sonvale;
    const auto limits = zdsp::decode<limits_record>(zdsp::make_blob_view(blob, length));
    // A blob that cannot be decoded is measured with the built-in limits, so a size still comes
    // back. The matching init refuses it with ZDSP_ERR_CODEC.
    return zdsp::measure(carve_module, *common, limits.value_or(k_builtin_limits));
}

zdsp_status zdsp_sonvale_init_static(void* memory, const zdsp_static_parameters_common* common,
                                     const void* blob, std::uint32_t length) {
    const auto limits = zdsp::decode<zdsp::sonvale::limits_record>(zdsp::make_blob_view(blob, length));
    return limits ? zdsp::sonvale::init(memory, *common, *limits) : ZDSP_ERR_CODEC;
}
