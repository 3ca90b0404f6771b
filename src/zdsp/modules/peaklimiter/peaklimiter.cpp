/*
 * Scales the audio by an input gain and runs it through the peak limiter, with the scaled audio as
 * its own side chain. Parameters arrive as blobs or as single floats. They are collected in
 * `working`, `control` and `input_gain`, and `retune` hands the first two to the limiter, which
 * keeps its own copies. `state` separately remembers the last blob for reading back. The module,
 * its table of gain pointers and the limiter share one carved block of memory, whose size comes
 * from the same routine that fills it.
 */
#include "zdsp/modules/peaklimiter/peaklimiter.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/modules/peaklimiter/peak_limiter.h"

#include <zdsp.nanopb.h>
#include <zdsp_peaklimiter.nanopb.h>

namespace zdsp::peaklimiter {
namespace {

static_assert(zdsp_peaklimiter_state_size <= k_max_state_bytes);

using settings = zdsp_peak_limiter_settings;

constexpr std::int32_t k_frames_per_point = 16;

// The breakpoint, the attack and the input gain are left at 0, which for the gain means 0 dB.
constexpr zdsp_peaklimiter_state k_default_state{
    .has_limiter = true,
    .limiter = {.slow_release_ms = 500, .slow_smoother_ms = 10, .release_ms = 10, .hold_ms = 50},
    .link = true};

/// By the schema's field numbers, from 1.
constexpr float settings::*k_settings_fields[] = {&settings::slow_release_ms,    &settings::slow_smoother_ms,
                                                  &settings::slow_breakpoint_db, &settings::attack_ms,
                                                  &settings::release_ms,         &settings::hold_ms};

// The order must follow the members of `settings`, since the values are matched by position.
constexpr settings settings_of(const zdsp_peaklimiter_parameters& given) {
    return {given.slow_release_ms, given.slow_smoother_ms, given.slow_breakpoint_db,
            given.attack_ms,       given.release_ms,       given.hold_ms};
}

struct peaklimiter_module : module_base<peaklimiter_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_peaklimiter;
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_slow_release, "Slow envelope release [ms]"},
        {k_param_slow_smoother, "Slow envelope smoother [ms]"},
        {k_param_slow_breakpoint, "Slow envelope breakpoint [dB]"},
        {k_param_attack, "Attack [ms]"},
        {k_param_release, "Release [ms]"},
        {k_param_hold, "Hold time [ms]"},
        {k_param_input_gain, "Input gain [dB]"},
        {k_param_link, "Channel link enable"},
        {}};

    zdsp_status prepare(const stream_format& format) {
        // The limiter is prepared last, so a format refused by the earlier tests leaves it as it
        // was. It refuses more channels than were laid out, which also keeps the pointer table
        // from overflowing.
        if (!format.is_symmetric() ||
            format.num_frames > std::min(common.max_frames, k_builtin_static_parameters.max_frames) ||
            zdsp_peak_limiter_prepare(limiter, format.num_inputs, format.sample_rate, k_frames_per_point) !=
                0)
            return ZDSP_ERR_CHANNELS;
        num_channels = format.num_inputs;
        // The pointers are fetched again here because the number of prepared channels may have
        // changed.
        zdsp_peak_limiter_get_gains(limiter, gains);
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        // While disabled, the input gain is skipped as well and no probe fires.
        if (control.active == 0)
            return ZDSP_OK;
        for (std::int32_t c = 0; c < io.num_channels; ++c)
            zdsp_vec_scale(io.channels[c], input_gain, io.channels[c], io.num_frames);
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        // A transience of 0 keeps the hold and the release at their full configured lengths.
        zdsp_peak_limiter_process(limiter, io.channels, io.channels, io.num_frames, 0.0f);
        zdsp_probe_emit_channels(&probe, k_probe_gains, gains, num_channels, io.num_frames);
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() { zdsp_peak_limiter_reset(limiter); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        // The flag is read straight into `control`, and the limiter learns of it only through
        // `retune`. Switching therefore also restarts the detectors.
        if (blob_id == k_enable_blob)
            return read_enable(blob, control.active, ZDSP_ERR_CODEC) == ZDSP_OK ? retune() : ZDSP_ERR_CODEC;
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        const auto decoded = decode<zdsp_peaklimiter_state>(blob, k_max_state_bytes);
        if (!decoded)
            return ZDSP_ERR_CODEC;
        state = *decoded;
        // Marks the nested message as present, so it is encoded on reading back even if the blob
        // left it out.
        state.has_limiter = true;
        // The threshold is pinned to 0 dB, and a blob that asks for another one reads back as 0.
        state.limiter.threshold_db = 0.0f;
        control.link = state.link;
        // A new blob replaces all earlier float changes, including the input gain.
        working = settings_of(state.limiter);
        input_gain = zdsp_db_to_gain(state.limiter.input_gain_db);
        return retune();
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(control.active, ZDSP_ERR_CODEC);
        return blob_id == k_state_blob ? out.encode(state, k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    zdsp_processing_info get_info() const {
        return {.latency =
                    uniform_latency(zdsp_peak_limiter_get_latency(limiter), common.num_input_channels)};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        // This route changes the link without restarting the detectors and leaves `state` alone,
        // so the blob does not show it.
        if (address == k_param_link) {
            control.link = is_on(value);
            zdsp_peak_limiter_set_link(limiter, control.link);
            return ZDSP_OK;
        }
        // Plain addresses are shifted to field numbers: 2 becomes 1, 7 becomes 6, and 8 becomes 7,
        // which lies past the settings table and is matched as the input gain.
        if (address >= k_param_slow_release && address <= k_param_input_gain)
            return set_field(address - k_param_slow_release + 1, value);

        const std::uint32_t id = zdsp_param_address_id(address);
        // Anything that is not a plain address is split into an index and an id. The limiter's
        // index selects a field of the nested message.
        if (zdsp_param_address_index(address) == zdsp_peaklimiter_state_limiter_tag)
            return set_field(id, value);
        if (zdsp_param_address_index(address) != 0 || id != zdsp_peaklimiter_state_link_tag)
            return ZDSP_ERR_CHANNELS;
        // Unlike the plain address, this one also updates `state`, so the link reads back in the
        // blob, and it restarts the detectors.
        control.link = state.link = is_on(value);
        return retune();
    }

    // Numbers 1 to 6 select an entry of the table and need a retune. The input gain is applied
    // outside the limiter, so changing it does not disturb the detectors. The threshold is
    // accepted but has no effect, in line with the pinned 0 dB.
    zdsp_status set_field(std::uint32_t number, float value) {
        if (number >= 1 && number <= std::size(k_settings_fields)) {
            working.*k_settings_fields[number - 1] = value;
            return retune();
        }
        if (number == zdsp_peaklimiter_parameters_input_gain_db_tag)
            input_gain = zdsp_db_to_gain(value);
        else if (number != zdsp_peaklimiter_parameters_threshold_db_tag)
            return ZDSP_ERR_CHANNELS;
        return ZDSP_OK;
    }

    // Every change to `working` or to the enable flag has to end here, because the limiter sees
    // only its own copies. An enabled limiter thus always runs on settings that were handed over.
    zdsp_status retune() {
        zdsp_peak_limiter_set(limiter, &control, &working);
        return ZDSP_OK;
    }

    zdsp_static_parameters_common common{};
    std::int32_t num_channels = 0;
    zdsp_peaklimiter_state state = k_default_state;
    // Starts from the default state and then also takes float changes, which `state` does not
    // record here.
    settings working = settings_of(k_default_state.limiter);
    /// Its `active` is the module's enable flag.
    zdsp_peak_limiter_control control;
    float input_gain = 1;
    zdsp_peak_limiter* limiter = nullptr;
    const float** gains = nullptr;
};

// Runs once to measure and once to place, so the pieces must be taken in the same order both
// times. The pointers are stored only while placing, when there is a record to store them in.
void carve_module(memory_carver& carver, const zdsp_static_parameters_common& common) {
    auto* self = carver.take<peaklimiter_module>();
    auto* gains = carver.take<const float*>(common.num_input_channels);
    auto* limiter = carve_peak_limiter(carver, {common.num_input_channels, common.max_frames});
    if (carver.placing()) {
        self->common = common;
        self->gains = gains;
        self->limiter = limiter;
    }
}

} // namespace
} // namespace zdsp::peaklimiter

std::uint32_t zdsp_peaklimiter_get_memory_size() {
    return zdsp_peaklimiter_get_memory_size_static(&zdsp::k_builtin_static_parameters, nullptr, 0);
}

zdsp_status zdsp_peaklimiter_init(void* memory) {
    return zdsp_peaklimiter_init_static(memory, &zdsp::k_builtin_static_parameters, nullptr, 0);
}

std::uint32_t zdsp_peaklimiter_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                      const void* /*blob*/, std::uint32_t /*length*/) {
    // Measuring with the same routine keeps the size and the layout in step; the init must be
    // given the same common parameters.
    return zdsp::measure(zdsp::peaklimiter::carve_module, *common);
}

zdsp_status zdsp_peaklimiter_init_static(void* memory, const zdsp_static_parameters_common* common,
                                         const void* /*blob*/, std::uint32_t /*length*/) {
    // The counts are checked before the memory is touched.
    if (common->num_input_channels < 1 || common->max_frames < 1)
        return ZDSP_ERR_CHANNELS;
    zdsp::memory_carver carver(memory);
    zdsp::peaklimiter::carve_module(carver, *common);
    return ZDSP_OK;
}
