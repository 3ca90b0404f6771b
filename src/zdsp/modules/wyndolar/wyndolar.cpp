/*
 * Presents the signal path as a module: it decodes parameters, hands them to the stages and plays
 * blocks through them. Settings arrive as a whole state, as a smaller blob or as a single float.
 * The stages hold the values in force, so a state is read back from them and not from a stored
 * record. last_state is kept beside them because later changes to a single filter refer to
 * positions in its lists. While the module is disabled, blocks pass through unchanged.
 */
#include "zdsp/modules/wyndolar/wyndolar.h"

#include "zdsp/core/biquad_design.h"
#include "zdsp/core/levels.h"
#include "zdsp/core/module_base.h"
#include "zdsp/core/truncate.h"
#include "zdsp/modules/wyndolar/signal_path.h"

#include <zdsp.nanopb.h>
#include <zdsp_wyndolar.nanopb.h>

namespace zdsp::wyndolar {
namespace {

// set_param refuses a longer blob, so the limit has to grow along with the message.
static_assert(zdsp_wyndolar_state_size <= k_max_state_bytes);

using state_record = zdsp_wyndolar_state;
using entry_list = std::span<zdsp_wyndolar_filter_entry>;

constexpr std::int32_t k_max_frames = k_builtin_static_parameters.max_frames;
constexpr float k_max_addressed_gain = 7.0f;

/// In the order of their field numbers, from 1.
constexpr std::array k_gain_fields{&zdsp_wyndolar_gains::LfeLeft,    &zdsp_wyndolar_gains::LfeRight,
                                   &zdsp_wyndolar_gains::CenterLeft, &zdsp_wyndolar_gains::CenterRight,
                                   &zdsp_wyndolar_gains::Side,       &zdsp_wyndolar_gains::Ambience};

// The order must match equalizer_id, since callers use one index for both. The spans point into
// the given record, so writing through them changes it.
std::array<entry_list, k_num_equalizers> lists_of(state_record& state) {
    return {{{state.front_filters, state.front_filters_count},
             {state.center_left_filters, state.center_left_filters_count},
             {state.center_right_filters, state.center_right_filters_count}}};
}

// Lays the entries over the filters already in place: filters not named stay as they are, the last
// entry wins for a repeated index, and an index outside 0 to 9 is skipped. The whole list goes in
// with one call, so the equalizer is designed at most once.
void apply_entries(equalizer& target, entry_list entries) {
    equalizer::filter_list filters = target.filters();
    for (const zdsp_wyndolar_filter_entry& entry : entries)
        if (entry.index >= 0 && entry.index < equalizer::k_num_filters)
            filters[entry.index] = entry.filter;
    target.set_filters(filters);
}

struct wyndolar_module : module_base<wyndolar_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_wyndolar2;
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_balance, "Sum/Diff Balance"},
        {k_param_mimo_enabled, "MIMO enabled"},
        {k_param_center_left_gain, "Center-left Gain"},
        {k_param_center_right_gain, "Center-right Gain"},
        {k_param_side_gain, "Side gain"},
        {k_param_ambience_gain, "Ambience gain"},
        {}};

    zdsp_status prepare(const stream_format& format) {
        // The part buffers hold k_max_frames, so a longer block must not get through here or in
        // process.
        if (!format.is_stereo() || format.num_frames > k_max_frames)
            return ZDSP_ERR_CHANNELS;
        path.prepare(format.sample_rate, format.num_frames);
        return ZDSP_OK;
    }

    zdsp_status process(const zdsp_io_buffer& io) {
        // Set even while disabled, so after any block, processed or not, the matrix switches with
        // a fade.
        running = true;
        if (enabled == 0)
            return ZDSP_OK;
        if (io.num_channels != 2 || io.num_frames > k_max_frames)
            return ZDSP_ERR_CHANNELS;
        path.process(io);
        return ZDSP_OK;
    }

    void reset() { path.reset(); }
    void close() { path.close(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        switch (blob_id) {
        case k_enable_blob:
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        case k_mimo_enable_blob: {
            const auto word = read_word<std::int32_t>(blob);
            if (!word || blob.size() != sizeof *word)
                return ZDSP_ERR_CHANNELS;
            path.mimo.set_enabled(*word != 0, running);
            return ZDSP_OK;
        }
        case k_filter_blob:
            return path.mimo.load(blob);
        case k_state_blob: {
            // Tested before decoding, so a blob that is too long and one that cannot be decoded
            // give different errors.
            if (blob.size() > k_max_state_bytes)
                return ZDSP_ERR_CHANNELS;
            const auto decoded = decode<state_record>(blob);
            return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
        }
        default:
            return ZDSP_ERR_UNKNOWN_PARAM;
        }
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CODEC);
        // The matrix switch and the filter preset cannot be read by their own ids; the switch is
        // reported within the state.
        return blob_id == k_state_blob ? out.encode(current_state(), k_max_state_bytes)
                                       : ZDSP_ERR_UNKNOWN_PARAM;
    }

    /// The latency includes the filter's, whose statistics therefore stay 0.
    zdsp_processing_info get_info() const {
        if (enabled == 0)
            return {};
        const std::int32_t in_filter = path.mimo.filter_latency();
        return {.latency = uniform_latency(path.latency(), 2),
                .filter_latency = {.channel = {in_filter, in_filter}}};
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (address == k_param_balance)
            return set_state_field(zdsp_wyndolar_state_Balance_tag, value);
        if (address == k_param_mimo_enabled)
            return set_state_field(zdsp_wyndolar_state_MimoEnabled_tag, value);
        // Gains given this way are in decibels, so 0 becomes 1; through a packed address they are
        // linear factors.
        if (address >= k_param_center_left_gain && address <= k_param_ambience_gain)
            return set_gain(address, zdsp_db_to_gain(value)); // These ids are the gains' field numbers.

        const std::uint32_t id = zdsp_param_address_id(address);
        const std::uint32_t field = zdsp_param_address_index(address);
        if (field == 0)
            return set_state_field(id, value);
        // Written as <=, the test refuses a NaN too. The limit of 7 is about 16.9 dB and holds for
        // this route only.
        if (field == zdsp_wyndolar_state_gains_tag)
            return value <= k_max_addressed_gain ? set_gain(id, value) : ZDSP_ERR_CHANNELS;
        // The subtraction gives a position in lists_of, which relies on the three lists having
        // consecutive field numbers in that order.
        if (field <= zdsp_wyndolar_state_center_right_filters_tag)
            return set_filter_field(field - zdsp_wyndolar_state_front_filters_tag,
                                    zdsp_param_address_pop_index(address), value);
        return ZDSP_ERR_CHANNELS;
    }

    zdsp_status set_state_field(std::uint32_t field, float value) {
        if (field == zdsp_wyndolar_state_MimoEnabled_tag)
            path.mimo.set_enabled(is_on(value), running);
        else if (field == zdsp_wyndolar_state_BassCutoffFreq_tag)
            zdsp_upmix_set_cutoff(path.upmix, value);
        else if (field == zdsp_wyndolar_state_NumCutoffFreq_tag)
            zdsp_upmix_set_lfe_mode(path.upmix, truncate_to<std::int32_t>(value));
        else if (field == zdsp_wyndolar_state_Balance_tag)
            zdsp_sumdiff_set_balance(&path.balance, value);
        else
            return ZDSP_ERR_CHANNELS;
        return ZDSP_OK;
    }

    zdsp_status set_gain(std::uint32_t field, float gain) {
        if (field < 1 || field > k_gain_fields.size())
            return ZDSP_ERR_CHANNELS;
        // All gains are read, one is replaced and all are applied, so the others keep their
        // current values. Field 3, for example, is entry 2 of the table, CenterLeft.
        zdsp_wyndolar_gains gains = current_gains();
        gains.*k_gain_fields[field - 1] = gain;
        apply_gains(gains);
        return ZDSP_OK;
    }

    /// The address's first index is a position in that list of the last state.
    zdsp_status set_filter_field(std::uint32_t list, zdsp_param_address address, float value) {
        // Refers to last_state itself, so the change is still there for the next call. Position 0
        // is the first entry sent, whichever filter its index names; before any state has come the
        // lists are empty and every position is refused.
        const entry_list entries = lists_of(last_state)[list];
        const std::uint32_t position = zdsp_param_address_index(address);
        if (position >= entries.size())
            return ZDSP_ERR_CHANNELS;
        zdsp_iir_filter_set_field(&entries[position].filter, zdsp_param_address_pop_index(address), value);
        apply_entries(path.equalizers[list], entries);
        return ZDSP_OK;
    }

    zdsp_status apply_state(const state_record& requested) {
        last_state = requested;
        for (int list = 0; list < k_num_equalizers; ++list)
            apply_entries(path.equalizers[list], lists_of(last_state)[list]);
        zdsp_sumdiff_set_balance(&path.balance, requested.Balance);
        zdsp_upmix_set_cutoff(path.upmix, requested.BassCutoffFreq);
        zdsp_upmix_set_lfe_mode(path.upmix, requested.NumCutoffFreq);
        path.mimo.set_enabled(requested.MimoEnabled, running);
        apply_gains(requested.gains);
        return ZDSP_OK;
    }

    // Center and bass gains differ by side, so the signal path applies them after the upmix, while
    // direct and ambience are scaled inside it.
    void apply_gains(const zdsp_wyndolar_gains& gains) {
        path.lfe_gains = {gains.LfeLeft, gains.LfeRight};
        path.center_gains = {gains.CenterLeft, gains.CenterRight};
        zdsp_upmix_set_gain(path.upmix, ZDSP_UPMIX_DIRECT_PART, gains.Side);
        zdsp_upmix_set_gain(path.upmix, ZDSP_UPMIX_AMBIENCE_PART, gains.Ambience);
    }

    zdsp_wyndolar_gains current_gains() const {
        zdsp_wyndolar_gains gains{path.lfe_gains[0], path.lfe_gains[1], path.center_gains[0],
                                  path.center_gains[1]};
        zdsp_upmix_get_gain(path.upmix, ZDSP_UPMIX_DIRECT_PART, &gains.Side);
        zdsp_upmix_get_gain(path.upmix, ZDSP_UPMIX_AMBIENCE_PART, &gains.Ambience);
        return gains;
    }

    state_record current_state() const {
        // The full counts have to be in place before the loop below, because lists_of takes the
        // length of its spans from them.
        state_record current{.front_filters_count = equalizer::k_num_filters,
                             .center_left_filters_count = equalizer::k_num_filters,
                             .center_right_filters_count = equalizer::k_num_filters,
                             .MimoEnabled = path.mimo.is_enabled(),
                             .BassCutoffFreq = zdsp_upmix_get_cutoff(path.upmix),
                             .NumCutoffFreq = zdsp_upmix_get_lfe_mode(path.upmix),
                             .has_gains = true,
                             .gains = current_gains(),
                             .Balance = zdsp_sumdiff_get_balance(&path.balance)};
        // Each list is returned complete, with position and index the same, so a state sent back
        // in this form names every filter.
        for (int list = 0; list < k_num_equalizers; ++list)
            for (int slot = 0; slot < equalizer::k_num_filters; ++slot)
                lists_of(current)[list][slot] = {slot, true, path.equalizers[list].filters()[slot]};
        return current;
    }

    std::int32_t enabled = 0;
    /// A block has played, so switching the filter matrix must fade.
    bool running = false;
    /// Kept for its lists, whose entries are addressed by position.
    state_record last_state{};
    signal_path path;
};

zdsp_status carve_module(memory_carver& carver) {
    auto* self = carver.take<wyndolar_module>();
    // Built locally and copied only when complete, so self is not written while merely measuring,
    // when the upmix is null.
    signal_path path(carver);
    if (!path.is_complete()) {
        // One of the two FFT plans may exist even so, and it is released here.
        path.close();
        return ZDSP_ERR_CHANNELS;
    }
    // The copy refers to the same upmix, convolver and part buffers through its pointers;
    // signal_path has no destructor of its own that would close them when the local one goes.
    self->path = path;
    return ZDSP_OK;
}

} // namespace
} // namespace zdsp::wyndolar

std::uint32_t zdsp_wyndolar_get_memory_size() {
    // Measures with the same function that init carves with, so size and layout cannot drift
    // apart.
    return zdsp::measure(zdsp::wyndolar::carve_module);
}

zdsp_status zdsp_wyndolar_init(void* memory) {
    zdsp::memory_carver carver(memory);
    return zdsp::wyndolar::carve_module(carver);
}
