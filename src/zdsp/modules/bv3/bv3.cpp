/*
 * Wraps a spectral compander path as a module: `prepare` sets the path up for a stream, `process`
 * runs it in place between two probes, and settings arrive either as one state blob or as single
 * float addresses. Both ways write into the parts reached through `path`, and `state` reads the
 * settings back from there, so the module holds no second copy of them. One carving function
 * serves both the memory size and the init. A host inits the memory, prepares, and then switches
 * the module on by blob, since until then `process` leaves the audio as it is.
 */
#include "zdsp/modules/bv3/bv3.h"

#include "zdsp/core/module_base.h"
#include "zdsp/modules/bv3/signal_path.h"
#include "zdsp/modules/bv3/single_filter.h"
#include "zdsp/modules/bv3/state_check.h"

#include <zdsp.nanopb.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zdsp::bv3 {
namespace {

// The same limit bounds the blob that `set_param` decodes and the one that `get_param` encodes, so
// the largest encoded state has to fit in it.
static_assert(zdsp_bv3_state_size <= k_max_state_bytes);

/// The schema's field numbers, by the field of a compressor's address.
constexpr zdsp_param_address k_compressor_fields[] = {zdsp_bvfd_compressor_parameters_threshold_db_tag,
                                                      zdsp_bvfd_compressor_parameters_makeup_db_tag,
                                                      zdsp_bvfd_compressor_parameters_ratio_tag};

// Pairs every field write with a design call, so that no case of `set_float_param` can change a
// filter's settings and leave out the design.
void set_filter_field(zdsp_iir_bank* bank, zdsp_param_address field, float value) {
    zdsp_iir_bank_set_float_param(bank, field, value);
    zdsp_iir_bank_design(bank);
}

struct bv3_module : module_base<bv3_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_bv3;
    // Compressor addresses follow 1000 + 10 x band + field: 1021 is the makeup of band 2, and 1100
    // and 1110 are the thresholds of bands 10 and 11, the full-band pair. The empty entry ends the
    // table.
    static constexpr zdsp_param_description k_param_descriptions[] = {
        {k_param_dry_wet, "Bvfd dry/wet mix"},
        {k_param_expanders_enable, "Expanders enable"},
        {k_param_compressors_enable, "Compressors Enable"},
        {k_param_pre_filter_enable, "Input HP Enable"},
        {k_param_pre_filter_frequency, "Input HP fchz"},
        {k_param_post_filter_enable, "Output HP Enable"},
        {k_param_post_filter_frequency, "Output HP fchz"},
        {k_param_bass_gain, "Bass gain"},
        {1100, "Pre-Compressor Threshold"},
        {1101, "Pre-Compressor Makeup Gain"},
        {1102, "Pre-Compressor Ratio"},
        {1000, "Band-0-Compressor Threshold"},
        {1001, "Band-0-Compressor Makeup Gain"},
        {1002, "Band-0-Compressor Ratio"},
        {1010, "Band-1-Compressor Threshold"},
        {1011, "Band-1-Compressor Makeup Gain"},
        {1012, "Band-1-Compressor Ratio"},
        {1020, "Band-2-Compressor Threshold"},
        {1021, "Band-2-Compressor Makeup Gain"},
        {1022, "Band-2-Compressor Ratio"},
        {1030, "Band-3-Compressor Threshold"},
        {1031, "Band-3-Compressor Makeup Gain"},
        {1032, "Band-3-Compressor Ratio"},
        {1040, "Band-4-Compressor Threshold"},
        {1041, "Band-4-Compressor Makeup Gain"},
        {1042, "Band-4-Compressor Ratio"},
        {1110, "Post-Compressor Threshold"},
        {1111, "Post-Compressor Makeup Gain"},
        {1112, "Post-Compressor Ratio"},
        {}};

    // A refused format returns before the path is touched, so an earlier preparation stays in
    // force.
    zdsp_status prepare(const stream_format& format) {
        if (!format.is_symmetric() || format.num_inputs < 1 ||
            format.num_inputs > signal_path::k_max_channels || format.num_frames < 1 ||
            format.num_frames > signal_path::k_max_block || format.sample_rate < 1)
            return ZDSP_ERR_CHANNELS;
        path.prepare(format.num_inputs, format.sample_rate, format.num_frames);
        return ZDSP_OK;
    }

    // A disabled module returns OK before it checks the buffer, and the samples pass unchanged.
    // Once enabled, it takes a block of 0 up to `k_max_block` frames, whatever count `prepare` was
    // given, and a buffer may have more channels than the path.
    zdsp_status process(zdsp_io_buffer& io) {
        if (enabled == 0)
            return ZDSP_OK;
        if (path.num_channels() == 0 || io.num_channels < path.num_channels() || io.num_frames < 0 ||
            io.num_frames > signal_path::k_max_block)
            return ZDSP_ERR_CHANNELS;
        // The path overwrites the buffer, so the input probe has to fire before it and the output
        // probe after.
        zdsp_probe_emit_io(&probe, k_probe_input, &io);
        path.process(io.channels, io.num_frames);
        zdsp_probe_emit_io(&probe, k_probe_output, &io);
        return ZDSP_OK;
    }

    void reset() { path.reset(); }
    void close() { path.close(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        // The size is checked ahead of decoding and has its own status; a blob that fails to
        // decode or to validate gives ZDSP_ERR_CODEC, and nothing of it is applied.
        if (blob.size() > k_max_state_bytes)
            return ZDSP_ERR_CHANNELS;
        const auto decoded = decode<zdsp_bv3_state>(blob);
        return decoded && is_valid(*decoded) ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_BUFFER_TOO_SMALL);
        return blob_id == k_state_blob ? out.encode(state(), k_max_state_bytes) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    // While disabled, the module reports its latency for 0 channels, because `process` then passes
    // audio without delay. Switching it on or off therefore changes the reported latency.
    zdsp_processing_info get_info() const {
        return {.latency = uniform_latency(path.latency(), enabled != 0 ? path.num_channels() : 0)};
    }

    // Finiteness is tested first because `std::clamp` lets a NaN through, and it would end up in
    // the settings.
    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (!std::isfinite(value))
            return k_status_value_refused;
        switch (const auto id = static_cast<std::int32_t>(address)) {
        case k_param_dry_wet:
            path.compander().set_dry_wet(std::clamp(value, 0.0f, 1.0f));
            break;
        case k_param_expanders_enable:
            path.compander().enable_expanders(is_on(value));
            break;
        case k_param_compressors_enable:
            path.compander().enable_compressors(is_on(value));
            break;
        case k_param_pre_filter_enable:
            set_filter_field(path.pre_filter(), zdsp_iir_filter_parameters_enabled_tag, value);
            break;
        case k_param_pre_filter_frequency:
            set_filter_field(path.pre_filter(), zdsp_iir_filter_parameters_fchz_tag, value);
            break;
        case k_param_post_filter_enable:
            set_filter_field(path.post_filter(), zdsp_iir_filter_parameters_enabled_tag, value);
            break;
        case k_param_post_filter_frequency:
            set_filter_field(path.post_filter(), zdsp_iir_filter_parameters_fchz_tag, value);
            break;
        case k_param_bass_gain:
            set_bass_gain(std::clamp(value, 0.0f, 1.0f));
            break;
        // Address 10 is a second way to the setting at 1100, the threshold of the compressor ahead
        // of the bands.
        case k_param_pre_threshold:
            return set_compressor_field(k_band_pre, k_field_threshold, value);
        // Address 1012 splits into band 1 and field 2, a ratio. An address outside 1000 to 2000
        // yields 1000 for both, which no compressor matches, so unknown addresses need no case of
        // their own.
        default:
            return set_compressor_field(zdsp_bv3_param_band_index(id), zdsp_bv3_param_field(id), value);
        }
        return ZDSP_OK;
    }

    // Bass settings are replaced as a whole, so the current ones are copied and one field is
    // changed; the others survive.
    void set_bass_gain(float gain_db) {
        zdsp_virtualbass_parameters bass = path.bass_parameters();
        bass.bass_gain = gain_db;
        path.set_bass_parameters(bass);
    }

    // Bands 10 and 11 must be tested before the range check, which would turn them away. Null
    // means that there is no such band, as for 1050, which gives band 5. The band must not be
    // negative, and `zdsp_bv3_param_band_index` returns none that is.
    zdsp_bvfd_compressor* find_compressor(std::int32_t band) {
        if (band == k_band_pre)
            return path.compander().compressor(spectral_compander::k_pre);
        if (band == k_band_post)
            return path.compander().compressor(spectral_compander::k_post);
        return band < k_num_bands ? path.compander().compressor(band) : nullptr;
    }

    // Address fields 0, 1 and 2 are not the schema's numbers, so the table translates them. Field
    // 3 and up, as in 1003, are refused before they can index past its end.
    zdsp_status set_compressor_field(std::int32_t band, std::int32_t field, float value) {
        zdsp_bvfd_compressor* compressor = find_compressor(band);
        if (compressor == nullptr || field >= std::ssize(k_compressor_fields))
            return k_status_value_refused;
        zdsp_bvfd_compressor_set_float_param(compressor, k_compressor_fields[field], value);
        return ZDSP_OK;
    }

    // Adjusted band limits do not stop the rest: filters and bass are still applied, and the
    // status is reported at the end. A caller must therefore not take that status for a rejected
    // state.
    zdsp_status apply_state(const zdsp_bv3_state& requested) {
        const bool limits_kept = !requested.has_bvfd || path.compander().set_parameters(requested.bvfd);
        if (requested.has_pre_filter)
            redesign(path.pre_filter(), requested.pre_filter);
        if (requested.has_post_filter)
            redesign(path.post_filter(), requested.post_filter);
        if (requested.has_vb)
            path.set_bass_parameters(requested.vb);
        return limits_kept ? ZDSP_OK : k_status_band_limits_adjusted;
    }

    // Every sub-message is marked present, so a state that is read and later applied leaves no
    // section at its old settings.
    zdsp_bv3_state state() const {
        return {.has_bvfd = true,
                .bvfd = path.compander().parameters(),
                .has_pre_filter = true,
                .pre_filter = filter_of(path.pre_filter()),
                .has_post_filter = true,
                .post_filter = filter_of(path.post_filter()),
                .has_vb = true,
                .vb = path.bass_parameters()};
    }

    std::int32_t enabled = 0;
    // Bound to the base's `probe`, which is constructed before this member.
    signal_path path{probe};
};

// Runs once to measure and once to place. The measuring pass has no placed module to call, so a
// temporary one makes the same requests; the sizes that `path.carve` asks for must not depend on a
// module's settings, or the two passes would disagree.
zdsp_status carve_module(memory_carver& carver) {
    auto* self = carver.take<bv3_module>();
    return carver.placing() ? self->path.carve(carver) : bv3_module().path.carve(carver);
}

} // namespace
} // namespace zdsp::bv3

std::uint32_t zdsp_bv3_get_memory_size() {
    return zdsp::measure(zdsp::bv3::carve_module);
}

zdsp_status zdsp_bv3_init(void* memory) {
    zdsp::memory_carver carver(memory);
    return zdsp::bv3::carve_module(carver);
}

std::uint32_t zdsp_bv3_get_memory_size_static(const zdsp_static_parameters_common* /*common*/) {
    return zdsp_bv3_get_memory_size();
}

// `common` is dereferenced and must not be null. If it differs from the built-in parameters, the
// memory is left untouched.
zdsp_status zdsp_bv3_init_static(void* memory, const zdsp_static_parameters_common* common) {
    return *common == zdsp::k_builtin_static_parameters ? zdsp_bv3_init(memory) : ZDSP_ERR_CHANNELS;
}

std::uint32_t zdsp_bv3_get_memory_size_static_copy(zdsp_static_parameters_common common) {
    return zdsp_bv3_get_memory_size_static(&common);
}

// The address of the by-value argument is good only during the call, which suffices because it is
// merely compared.
zdsp_status zdsp_bv3_init_static_copy(void* memory, zdsp_static_parameters_common common) {
    return zdsp_bv3_init_static(memory, &common);
}
