/*
 * Wraps the graphic equalizer as a module that stores settings and lets the sound follow them.
 * Setters change the user's gains, the enable flag or the custom bands; `process` then glides the
 * curve towards its targets, which are the user's gains while enabled and flat otherwise. Custom
 * bands only wait in storage until `prepare` lays them out. One carving function both measures the
 * memory and places the module in it.
 */
#include "zdsp/modules/eq/eq.h"

#include "zdsp/core/module_base.h"
#include "zdsp/modules/eq/graphic_equalizer.h"

#include <zdsp.nanopb.h>
#include <zdsp_eq.nanopb.h>

#include <algorithm>
#include <cmath>

namespace zdsp::eq {
namespace {

constexpr float k_max_gain_db = 20.0f;

// NaN needs its own case because `std::clamp` would let it through, and it would then spread into
// the filters.
float limit_gain(float gain_db) {
    return std::isnan(gain_db) ? 0.0f : std::clamp(gain_db, -k_max_gain_db, k_max_gain_db);
}

std::span<const float> frequencies_of(const zdsp_eq_custom_bands& bands) {
    return {bands.frequencies_hz, bands.frequencies_hz_count};
}

struct eq_module : module_base<eq_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_eq;

    // The layout must come before `reset`, which designs the filters for it. `has_played`
    // survives, so a prepare after playback makes the curve rise from flat again.
    zdsp_status prepare(const stream_format& format) {
        if (!format.is_symmetric() || format.num_inputs > max_channels)
            return ZDSP_ERR_CHANNELS;
        num_channels = format.num_inputs;
        equalizer.prepare(frequencies_of(custom_bands), format.sample_rate);
        reset();
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        has_played = true;
        // Gliding comes before the test of `enabled`, so a module that was switched off keeps
        // filtering until its curve is flat, and only then leaves the sound untouched. From 20 dB
        // that takes a third of a second.
        const bool gliding = equalizer.glide_towards(target_gains(), io.num_frames);
        if (gliding || enabled != 0)
            equalizer.process(io.channels, std::min(io.num_channels, num_channels), io.num_frames);
        return ZDSP_OK;
    }

    /// Once sound has been heard, the curve rises from flat instead of jumping.
    void reset() { equalizer.restart(has_played ? band_gains{} : target_gains()); }

    /// Until the first block nothing has been heard, so there is nothing to glide from: the curve takes every
    /// change of its targets at once, whichever call made it. Its filters are still at rest.
    void follow_targets_until_played() {
        if (!has_played)
            equalizer.jump_to(target_gains());
    }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        switch (blob_id) {
        case k_enable_blob:
            return set_enabled(blob);
        case k_gains_blob:
            return set_gains(blob);
        case k_custom_bands_blob:
            return set_custom_bands(blob);
        default:
            return ZDSP_ERR_UNKNOWN_PARAM;
        }
    }

    // Gains come back as the limited targets, not as the values reached in a glide, and only for
    // the bands now laid out; before the first prepare that is none.
    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        if (blob_id == k_gains_blob)
            return out.write_bytes(user_gains.data(), num_bands() * sizeof(float), ZDSP_ERR_CHANNELS);
        return ZDSP_ERR_UNKNOWN_PARAM;
    }

    zdsp_status set_float_param(zdsp_param_address address, float value) {
        const std::uint32_t index = zdsp_param_address_index(address);
        const std::uint32_t id = zdsp_param_address_id(address);
        // The id is the band for frequencies and gains, but names the parameter itself at index 0.
        // A gain for a band out of range falls through to the refusal at the end.
        if (index == k_index_frequencies)
            return set_custom_frequency(id, value);
        if (index == k_index_gains && id < num_settable_gains())
            user_gains[id] = limit_gain(value);
        else if (index == 0 && id == k_enable_blob)
            enabled = is_on(value) ? 1 : 0;
        else
            return ZDSP_ERR_CHANNELS;
        follow_targets_until_played();
        return ZDSP_OK;
    }

    std::uint32_t num_bands() const { return equalizer.num_bands(); }
    /// Custom bands take their gains while they still wait for the next prepare.
    std::uint32_t num_settable_gains() const {
        // With seven bands running and ten custom ones waiting, gains 0 to 9 can be set; with four
        // waiting, still 0 to 6.
        return std::max<std::uint32_t>(num_bands(), custom_bands.frequencies_hz_count);
    }
    band_gains target_gains() const { return enabled != 0 ? user_gains : band_gains{}; }

    zdsp_status set_enabled(blob_view blob) {
        // `read_enable` writes straight into `enabled`, so the old value is kept to recognise a
        // real change. Only going from off to on restarts the filters; repeating "on" must not
        // interrupt the sound, and going off is left to the glide.
        const std::int32_t before = enabled;
        const zdsp_status status = read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (enabled != before && enabled != 0)
            reset();
        follow_targets_until_played();
        return status;
    }

    zdsp_status set_gains(blob_view blob) {
        // Division drops an incomplete last float: 30 bytes hold seven gains. Fewer gains than
        // running bands are refused whole, surplus ones ignored.
        const std::size_t given = blob.size() / sizeof(float);
        if (given < num_bands())
            return ZDSP_ERR_CHANNELS;
        // The first preset arrives before there are any bands.
        const std::size_t count =
            std::min<std::size_t>(given, num_bands() > 0 ? num_settable_gains() : max_bands);
        // `count` never exceeds the floats given, so the fallback of 0 is not reached.
        for (std::size_t k = 0; k < count; ++k)
            user_gains[k] = limit_gain(read_word<float>(blob.subspan(k * sizeof(float))).value_or(0.0f));
        follow_targets_until_played();
        return ZDSP_OK;
    }

    zdsp_status set_custom_bands(blob_view blob) {
        if (blob.size() > k_max_custom_bands_bytes)
            return ZDSP_ERR_CHANNELS;
        const auto decoded = decode<zdsp_eq_custom_bands>(blob);
        return decoded ? adopt_custom_bands(*decoded) : ZDSP_ERR_CODEC;
    }

    /// Without custom bands this is accepted for any default band, and moves none.
    zdsp_status set_custom_frequency(std::uint32_t band, float frequency_hz) {
        const std::uint32_t num_custom = custom_bands.frequencies_hz_count;
        if (band >= (num_custom > 0 ? num_custom : num_bands()))
            return ZDSP_ERR_CHANNELS;
        // Works on a copy, so a refused frequency leaves the stored bands as they were. The order
        // must hold after every single move: with 100, 200 and 400 Hz, moving the second to 500 is
        // refused until the third lies higher.
        zdsp_eq_custom_bands moved = custom_bands;
        moved.frequencies_hz[band] = frequency_hz;
        return adopt_custom_bands(moved);
    }

    // Blob and float settings both end here. Nothing audible changes, as the running filters keep
    // their own layout. An empty list is accepted and brings back the default bands at the next
    // prepare. The limit on the count keeps the layout within its fixed array.
    zdsp_status adopt_custom_bands(const zdsp_eq_custom_bands& bands) {
        if (bands.frequencies_hz_count > max_bands || !are_band_frequencies(frequencies_of(bands)))
            return ZDSP_ERR_CHANNELS;
        custom_bands = bands;
        return ZDSP_OK;
    }

    std::int32_t max_channels = 0;
    // The most custom bands accepted, at most `k_max_bands`. It does not affect the memory
    // reserved.
    std::int32_t max_bands = 0;
    std::int32_t num_channels = 0;
    std::int32_t enabled = 0;
    // Set by the first `process` and not cleared afterwards. It decides whether the curve jumps to
    // its targets or glides.
    bool has_played = false;
    // Has a slot for every possible band, so gains outlast a change of layout.
    band_gains user_gains{};
    // What the next prepare will lay out, which may differ from what `equalizer` is running.
    zdsp_eq_custom_bands custom_bands{};
    graphic_equalizer equalizer;
};

// Runs once to measure and once to place, so it must take the same pieces in the same order both
// times. While measuring there is no module to write to, hence the early return.
void carve_module(memory_carver& carver, std::int32_t max_channels, std::int32_t max_bands) {
    auto* self = carver.take<eq_module>();
    const graphic_equalizer equalizer(carver, max_channels);
    if (!carver.placing())
        return;
    self->max_channels = max_channels;
    self->max_bands = std::min(max_bands, k_max_bands);
    self->equalizer = equalizer;
}

// Fewer than seven bands are refused because the default layout needs them; more than fourteen are
// accepted and cut to fourteen.
zdsp_status init_module(void* memory, const zdsp_static_parameters_common& common, std::int32_t max_bands) {
    if (common.num_input_channels < 0 || max_bands < k_default_bands)
        return ZDSP_ERR_CHANNELS;
    memory_carver carver(memory);
    carve_module(carver, common.num_input_channels, max_bands);
    return ZDSP_OK;
}

} // namespace
} // namespace zdsp::eq

std::uint32_t zdsp_eq_get_memory_size() {
    return zdsp_eq_get_memory_size_static(&zdsp::k_builtin_static_parameters, nullptr, 0);
}

zdsp_status zdsp_eq_init(void* memory) {
    return zdsp::eq::init_module(memory, zdsp::k_builtin_static_parameters, zdsp::eq::k_max_bands);
}

/// Every layout has room for all the bands, so the blob does not change the size.
std::uint32_t zdsp_eq_get_memory_size_static(const zdsp_static_parameters_common* common,
                                             const void* /*blob*/, std::uint32_t /*length*/) {
    return zdsp::measure(zdsp::eq::carve_module, common->num_input_channels, zdsp::eq::k_max_bands);
}

// The memory must have been sized for the same `common`, as its channel count determines how much
// is carved.
zdsp_status zdsp_eq_init_static(void* memory, const zdsp_static_parameters_common* common, const void* blob,
                                std::uint32_t length) {
    const auto limits = zdsp::decode<zdsp_eq_static_params>(zdsp::make_blob_view(blob, length));
    return limits ? zdsp::eq::init_module(memory, *common, limits->max_bands) : ZDSP_ERR_CODEC;
}
