/*
 * Decodes a preset message into arrays of fixed capacity and presents the filters for one sample
 * rate as a matrix of tap pointers. A buffer is read twice, first to validate without storing and
 * then to store, so that a bad preset leaves the set as it was. Nested callbacks take the message
 * apart: preset, entry, filter, taps. Whether an entry fits the stated inputs and outputs is
 * checked only when its matrix is asked for, not while decoding.
 */
#include "zdsp/core/mimo_filter_set.h"

#include "zdsp/core/field_callbacks.h"
#include "zdsp/core/filter_bounds.h"

#include <zdsp_mimo_filter.nanopb.h>

#include <algorithm>
#include <span>

namespace zdsp {
namespace {

// Both passes run the same code and apply the same limits; only the storing one writes to the set.
// A reader counts entries from zero, so each pass needs a new one.
class preset_reader {
public:
    preset_reader(zdsp_mimo_filter_set& set, decode_pass pass)
        : set_(set), storing_(pass == decode_pass::store) {}

    bool read(pb_istream_t& stream) {
        auto on_name = [this](pb_istream_t& field) { return read_name(field); };
        auto on_entry = [this](pb_istream_t& field) { return read_entry(field); };
        zdsp_mimo_filter_preset_m preset{};
        preset.preset_name = field_callback(on_name);
        preset.mimo_filter = field_callback(on_entry);
        // The set is emptied before reading and gets its entry count only at the end, so a failure
        // midway exposes no half-written entries.
        if (storing_) {
            set_.name_buffer[0] = '\0';
            set_.entry_count = 0;
        }
        if (!read_message(stream, preset))
            return false;
        if (storing_) {
            set_.num_inputs = preset.num_in;
            set_.num_outputs = preset.num_out;
            set_.entry_count = num_entries_;
        }
        return true;
    }

private:
    bool read_name(pb_istream_t& stream) {
        if (storing_) {
            // Leaves room for the terminator: of a name of 70 bytes, 63 are kept and the last read
            // skips the other 7.
            const std::size_t kept = std::min(stream.bytes_left, sizeof set_.name_buffer - 1);
            set_.name_buffer[kept] = '\0';
            if (!pb_read(&stream, reinterpret_cast<pb_byte_t*>(set_.name_buffer), kept))
                return false;
        }
        // With a null buffer, pb_read skips the bytes, which consumes the field to its end.
        return pb_read(&stream, nullptr, stream.bytes_left);
    }

    bool read_entry(pb_istream_t& stream) {
        // Checked before the slot is taken, since the reference below must stay within the array
        // even when nothing is stored.
        if (num_entries_ == set_.capacity)
            return false;
        zdsp_mimo_filter_entry& entry = set_.entries[num_entries_++];
        std::int32_t num_filters = 0;
        auto on_filter = [&](pb_istream_t& field) {
            // The count is compared before it is used as an index, so one filter too many fails
            // the whole preset.
            return num_filters < set_.filters_per_entry && read_filter(field, entry.filters[num_filters++]);
        };
        zdsp_mimo_filter_mimo_filter_m message{};
        message.filter_mat = field_callback(on_filter);
        if (!read_message(stream, message))
            return false;
        // The pointer to the entry's filters was set when the set was carved and has to survive
        // the assignment.
        if (storing_)
            entry = {entry.filters, num_filters, message.samplerate, message.filter_latency};
        return true;
    }

    bool read_filter(pb_istream_t& stream, zdsp_mimo_filter& filter) const {
        // A null destination makes this a check only. The count and the sum of magnitudes are read
        // back after the message has been decoded.
        float_list_reader taps{storing_ ? filter.taps : nullptr, set_.max_taps};
        zdsp_mimo_filter_filter_m message{.filter = field_callback(taps)};
        if (!read_message(stream, message) || !is_bounded_gain(taps.absolute_sum))
            return false;
        if (storing_)
            filter.num_taps = taps.count;
        return true;
    }

    zdsp_mimo_filter_set& set_;
    bool storing_;
    std::int32_t num_entries_ = 0;
};

bool is_full_matrix(const zdsp_mimo_filter_set& set, const zdsp_mimo_filter_entry& entry) {
    // Widened to 64 bits because both counts come from the message and their product may not fit
    // in 32. Two inputs and three outputs need exactly 6 filters; with both counts at least 1,
    // filter 0 is sure to exist below.
    if (set.num_inputs < 1 || set.num_outputs < 1 ||
        std::int64_t{set.num_inputs} * set.num_outputs != entry.num_filters)
        return false;
    const std::int32_t length = entry.filters[0].num_taps;
    return length > 0 &&
           std::all_of(entry.filters, entry.filters + entry.num_filters,
                       [&](const zdsp_mimo_filter& filter) { return filter.num_taps == length; });
}

} // namespace

zdsp_mimo_filter_set* carve_mimo_filter_set(memory_carver& carver, std::int32_t capacity,
                                            std::int32_t filters_per_entry, std::int32_t max_taps) {
    const std::int64_t num_filters = std::int64_t{capacity} * filters_per_entry;
    auto* self = carver.take<zdsp_mimo_filter_set>();
    auto* entries = carver.take<zdsp_mimo_filter_entry>(capacity);
    auto* filters = carver.take<zdsp_mimo_filter>(num_filters);
    auto* taps = carver.take<float>(count_of({capacity, filters_per_entry, max_taps}));
    auto* tap_pointers = carver.take<const float*>(filters_per_entry);
    // As many rows as filters are enough, since a full matrix never has more inputs than filters.
    auto* rows = carver.take<const float* const*>(filters_per_entry);
    // Comes after the last array so that a measuring run has counted them all; the pointers may be
    // followed only when placing.
    if (!carver.placing())
        return nullptr;

    // Each filter owns a fixed stretch of max_taps floats, and each entry a fixed stretch of
    // filters. Decoding fills these and never moves them.
    for (std::ptrdiff_t k = 0; k < num_filters; ++k)
        filters[k].taps = taps + k * max_taps;
    for (std::ptrdiff_t k = 0; k < capacity; ++k)
        entries[k].filters = filters + k * filters_per_entry;
    self->name = self->name_buffer;
    self->entries = entries;
    self->capacity = capacity;
    self->filters_per_entry = filters_per_entry;
    self->max_taps = max_taps;
    self->tap_pointers = tap_pointers;
    self->rows = rows;
    return self;
}

} // namespace zdsp

std::uint32_t zdsp_mimo_filter_set_get_memory_size(std::int32_t capacity, std::int32_t filters_per_entry,
                                                   std::int32_t max_taps) {
    return zdsp::measure(zdsp::carve_mimo_filter_set, capacity, filters_per_entry, max_taps);
}

std::uint32_t zdsp_mimo_filter_set_init(zdsp_mimo_filter_set** handle, std::int32_t capacity,
                                        std::int32_t filters_per_entry, std::int32_t max_taps,
                                        std::int8_t** running) {
    const std::int8_t* start = *running;
    *handle = zdsp::place(running, zdsp::carve_mimo_filter_set, capacity, filters_per_entry, max_taps);
    return static_cast<std::uint32_t>(*running - start);
}

zdsp_status zdsp_mimo_filter_set_decode(zdsp_mimo_filter_set* set, const void* bytes, std::size_t length) {
    pb_istream_t stream = pb_istream_from_buffer(static_cast<const pb_byte_t*>(bytes), length);
    return zdsp_mimo_filter_set_decode_stream(set, &stream);
}

zdsp_status zdsp_mimo_filter_set_decode_stream(zdsp_mimo_filter_set* set, pb_istream_t* stream) {
    // A stream over a buffer is recognised by its read callback. Copying such a stream copies its
    // position, so the rehearsal leaves the caller's stream at the start for the storing pass.
    const bool is_over_buffer = stream->callback == pb_istream_from_buffer(nullptr, 0).callback;
    pb_istream_t rehearsal = *stream;
    if (is_over_buffer && !zdsp::preset_reader(*set, zdsp::decode_pass::validate).read(rehearsal))
        return ZDSP_ERR_CODEC;
    return zdsp::preset_reader(*set, zdsp::decode_pass::store).read(*stream) ? ZDSP_OK : ZDSP_ERR_CODEC;
}

void zdsp_mimo_filter_set_copy_header(zdsp_mimo_filter_set_header* destination,
                                      const zdsp_mimo_filter_set* set) {
    *destination = static_cast<const zdsp_mimo_filter_set_header&>(*set);
}

const zdsp_mimo_filter_entry* zdsp_mimo_filter_set_find_rate(const zdsp_mimo_filter_set_header* set,
                                                             std::int32_t sample_rate) {
    for (const zdsp_mimo_filter_entry& entry : std::span(set->entries, set->entry_count))
        if (entry.sample_rate == sample_rate)
            return &entry;
    return nullptr;
}

zdsp_mimo_matrix zdsp_mimo_filter_set_get_matrix(zdsp_mimo_filter_set* set, std::int32_t sample_rate,
                                                 std::int32_t* length) {
    const zdsp_mimo_filter_entry* entry = zdsp_mimo_filter_set_find_rate(set, sample_rate);
    if (entry == nullptr || !zdsp::is_full_matrix(*set, *entry))
        return nullptr;
    // The pointers are laid out flat, input by input. With 2 inputs and 3 outputs, the row of
    // input 1 starts at pointer 3, and its output 2 is filter 5.
    for (int k = 0; k < entry->num_filters; ++k)
        set->tap_pointers[k] = entry->filters[k].taps;
    for (std::ptrdiff_t input = 0; input < set->num_inputs; ++input)
        set->rows[input] = set->tap_pointers + input * set->num_outputs;
    if (length != nullptr)
        *length = entry->filters[0].num_taps;
    return set->rows;
}
