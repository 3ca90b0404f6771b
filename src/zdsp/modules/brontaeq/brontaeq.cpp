/*
 * Runs an equalizer module whose signal path is a `crossfading_cascade`, laid out with its filter
 * list in one caller-supplied block of memory. Parameter calls only edit the filter list and raise
 * `filters_changed`; the next enabled `process` call turns that flag into one crossfaded block, so
 * several edits between blocks cost a single fade. `prepare` has to come before processing, since
 * it gives the cascade its channel count and sample rate. The sizing and init functions share
 * `carve_module`, and must be given the same parameters for the memory to fit.
 */
#include "zdsp/modules/brontaeq/brontaeq.h"

#include "zdsp/core/biquad_design.h"
#include "zdsp/core/module_base.h"
#include "zdsp/modules/brontaeq/crossfading_cascade.h"

#include <zdsp.nanopb.h>
#include <zdsp_brontaeq.nanopb.h>

#include <array>
#include <utility>

namespace zdsp::brontaeq {
namespace {

// Nanopb's bound for an encoded state has to stay within the limit that `get_param` passes to the
// encoder; a larger message fails here at compile time.
static_assert(zdsp_brontaeq_state_size <= k_max_state_bytes);

/// The number in the filter's message of each `param_field`.
constexpr std::array<zdsp_param_address, k_num_fields> k_field_tags{
    zdsp_iir_filter_parameters_fchz_tag, zdsp_iir_filter_parameters_gaindb_tag,
    zdsp_iir_filter_parameters_q_tag, zdsp_iir_filter_parameters_enabled_tag};

// clang-format off
#define ROWS_OF_FILTER(k)                                                   \
    {((k) + 1) * k_ids_per_filter + k_field_fchz, "Filter " #k " fchz"},     \
    {((k) + 1) * k_ids_per_filter + k_field_gaindb, "Filter " #k " gaindb"}, \
    {((k) + 1) * k_ids_per_filter + k_field_q, "Filter " #k " q"},           \
    {((k) + 1) * k_ids_per_filter + k_field_enabled, "Filter " #k " enable"}

// Filter 0 has the ids 100 to 103 and filter 9 has 1000 to 1003. The rows are written out by hand,
// so a larger `k_max_filters` needs more of them. The module exposes only a bare pointer to the
// table, so the empty last entry is what marks its end.
constexpr zdsp_param_description k_filter_params[] = {
    ROWS_OF_FILTER(0), ROWS_OF_FILTER(1), ROWS_OF_FILTER(2), ROWS_OF_FILTER(3), ROWS_OF_FILTER(4),
    ROWS_OF_FILTER(5), ROWS_OF_FILTER(6), ROWS_OF_FILTER(7), ROWS_OF_FILTER(8), ROWS_OF_FILTER(9), {}};

#undef ROWS_OF_FILTER
// clang-format on

/// An absent version decodes as 0.0, the one that the module speaks.
zdsp_status check_version(const zdsp_Version& version) {
    // The major number is tested first, so 1.2 is answered as a wrong major version and 0.2 as a
    // newer minor one.
    if (version.major != 0)
        return k_wrong_major_version;
    return version.minor > 0 ? k_newer_minor_version : ZDSP_OK;
}

struct brontaeq_module : module_base<brontaeq_module> {
    static constexpr std::int32_t k_module_id = zdsp_ModuleId_module_id_brontaeq;
    static constexpr const zdsp_param_description* k_param_descriptions = k_filter_params;

    zdsp_status prepare(const stream_format& format) {
        // The cascades were carved for `common.num_input_channels` channels, so a wider stream has
        // no filter memory.
        if (!format.is_symmetric() || format.num_inputs > common.num_input_channels)
            return ZDSP_ERR_CHANNELS;
        cascade.prepare(filters, format.num_inputs, format.sample_rate);
        // The cascade has just started on the current filters; a flag left set would make the
        // first block fade into the same design again.
        filters_changed = false;
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        // A disabled module leaves the block as it is and keeps `filters_changed`, so edits made
        // meanwhile fade in on the first enabled block.
        if (enabled == 0)
            return ZDSP_OK;
        // The cascade's scratch buffer holds `max_frames` samples, and a longer block would
        // overrun it during a fade.
        if (io.num_frames > common.max_frames)
            return ZDSP_ERR_CHANNELS;
        // Reads and clears the flag in one step, so that each batch of edits fades once.
        if (std::exchange(filters_changed, false))
            cascade.process_changing_to(filters, io);
        else
            cascade.process(io);
        return ZDSP_OK;
    }

    void reset() { cascade.reset(); }

    zdsp_status set_param(std::int32_t blob_id, blob_view blob) {
        if (blob_id == k_enable_blob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        if (blob_id != k_state_blob)
            return ZDSP_ERR_UNKNOWN_PARAM;
        if (blob.size() > k_max_state_bytes)
            return ZDSP_ERR_CHANNELS;
        const auto decoded = decode<zdsp_brontaeq_state>(blob, k_max_state_bytes, blob_end::zero_tag);
        return decoded ? apply_state(*decoded) : ZDSP_ERR_CODEC;
    }

    zdsp_status get_param(std::int32_t blob_id, blob_writer out) const {
        if (blob_id == k_enable_blob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        return blob_id == k_state_blob ? out.encode(current_state(), k_max_state_bytes)
                                       : ZDSP_ERR_UNKNOWN_PARAM;
    }

    // Splits a flat id into filter and field: 302 gives 302 / 100 - 1 = filter 2 and 302 % 100 =
    // field 2, the q. Ids below 100 or from 1100 on are refused before the cast to a signed
    // number.
    zdsp_status set_float_param(zdsp_param_address address, float value) {
        if (address < k_ids_per_filter || address >= (k_max_filters + 1) * k_ids_per_filter)
            return ZDSP_ERR_CHANNELS;
        const auto id = static_cast<std::int32_t>(address);
        const std::int32_t field = zdsp_brontaeq_param_field(id);
        if (field >= k_num_fields)
            return set_nested_field(address, value);
        return set_field(zdsp_brontaeq_param_filter_index(id), k_field_tags[field], value);
    }

    // Checks the innermost id and the outermost index, then pops one index to find the filter's
    // number and another to leave the address of the field within the filter.
    zdsp_status set_nested_field(zdsp_param_address address, float value) {
        if (zdsp_param_address_id(address) != zdsp_brontaeq_peq_filter_tag ||
            zdsp_param_address_index(address) != zdsp_brontaeq_state_peq_filter_tag)
            return ZDSP_ERR_CHANNELS;
        const zdsp_param_address entry = zdsp_param_address_pop_index(address);
        return set_field(static_cast<std::int32_t>(zdsp_param_address_index(entry)),
                         zdsp_param_address_pop_index(entry), value);
    }

    // Both forms of address end here. The filter's number is checked against the filters this
    // instance was laid out with, which may be fewer than ten.
    zdsp_status set_field(std::int32_t filter, zdsp_param_address field, float value) {
        if (!has_filter(filter))
            return ZDSP_ERR_CHANNELS;
        zdsp_iir_filter_set_field(&filters[filter], field, value);
        filters_changed = true;
        return ZDSP_OK;
    }

    // The version is checked before the first write, so a refused state leaves the filters alone.
    // Entries whose index this instance lacks are skipped without an error, and of two entries
    // with the same index the later one wins.
    zdsp_status apply_state(const zdsp_brontaeq_state& requested) {
        if (const zdsp_status status = check_version(requested.version); status != ZDSP_OK)
            return status;
        for (const zdsp_brontaeq_peq& entry : std::span(requested.peq_filter, requested.peq_filter_count))
            if (has_filter(entry.index))
                filters[entry.index] = entry.filter;
        filters_changed = true;
        return ZDSP_OK;
    }

    // Lists every filter with its index. The version stays zero, which `check_version` accepts, so
    // the result can be handed back to `set_param`.
    zdsp_brontaeq_state current_state() const {
        zdsp_brontaeq_state current{};
        for (int k = 0; has_filter(k); ++k)
            current.peq_filter[current.peq_filter_count++] = {k, true, filters[k]};
        return current;
    }

    bool has_filter(std::int32_t index) const { return index >= 0 && index < std::ssize(filters); }

    // The limits that the memory was laid out for; `prepare` and `process` refuse what exceeds
    // them.
    zdsp_static_parameters_common common{};
    std::int32_t enabled = 0;
    // Refers to the array carved after the module, in the same block of memory.
    std::span<zdsp_iir_filter_parameters> filters;
    // Raised by every write to `filters`; cleared by `prepare` or by the block that fades.
    bool filters_changed = true;
    crossfading_cascade cascade;
};

// Serves both to measure and to place, so every `take` must come before the early return, or the
// measured size would fall short. Only a placing pass writes through the pointers. The cascade is
// built locally for that reason, and copied into the module at the end.
void carve_module(memory_carver& carver, const zdsp_static_parameters_common& common,
                  std::int32_t num_filters) {
    auto* self = carver.take<brontaeq_module>();
    auto* filters = carver.take<zdsp_iir_filter_parameters>(num_filters);
    const crossfading_cascade cascade(carver, common, num_filters);
    if (!carver.placing())
        return;
    self->common = common;
    self->filters = {filters, filters + num_filters};
    self->cascade = cascade;
}

/// Why these static parameters cannot be laid out; or else `num_filters` is set.
zdsp_status read_limits(const zdsp_static_parameters_common& common, blob_view blob,
                        std::int32_t& num_filters) {
    const auto limits = decode<zdsp_brontaeq_static_params>(blob);
    if (!limits)
        return ZDSP_ERR_CODEC;
    // A static message of any other version does not fail; its filter count is ignored in favour
    // of ten.
    const std::int32_t count =
        check_version(limits->version) == ZDSP_OK ? limits->num_filters : k_max_filters;
    // Zero filters are allowed. On a refusal `num_filters` keeps the caller's value, which is 0 in
    // both callers.
    if (count < 0 || count > k_max_filters || common.num_input_channels < 0 || common.max_frames < 0)
        return ZDSP_ERR_CHANNELS;
    num_filters = count;
    return ZDSP_OK;
}

} // namespace
} // namespace zdsp::brontaeq

std::uint32_t zdsp_brontaeq_get_memory_size() {
    return zdsp::measure(zdsp::brontaeq::carve_module, zdsp::k_builtin_static_parameters,
                         zdsp::brontaeq::k_max_filters);
}

// Uses the same arguments as `zdsp_brontaeq_get_memory_size`, so memory of that size is enough.
zdsp_status zdsp_brontaeq_init(void* memory) {
    zdsp::memory_carver carver(memory);
    zdsp::brontaeq::carve_module(carver, zdsp::k_builtin_static_parameters, zdsp::brontaeq::k_max_filters);
    return ZDSP_OK;
}

/// Refusing is left to the init.
std::uint32_t zdsp_brontaeq_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                   const void* blob, std::uint32_t length) {
    std::int32_t num_filters = 0;
    zdsp::brontaeq::read_limits(*common, zdsp::make_blob_view(blob, length), num_filters);
    return zdsp::measure(zdsp::brontaeq::carve_module, *common, num_filters);
}

zdsp_status zdsp_brontaeq_init_static(void* memory, const zdsp_static_parameters_common* common,
                                      const void* blob, std::uint32_t length) {
    std::int32_t num_filters = 0;
    const zdsp_status status =
        zdsp::brontaeq::read_limits(*common, zdsp::make_blob_view(blob, length), num_filters);
    // Returns before the carver exists, so a refused init leaves the memory untouched.
    if (status != ZDSP_OK)
        return status;
    zdsp::memory_carver carver(memory);
    zdsp::brontaeq::carve_module(carver, *common, num_filters);
    return ZDSP_OK;
}
