/*
 * Decodes a filter set into a table with fixed storage and looks filters up in it.
 * filter_set_reader walks the nested message through callbacks, from channel to filter to taps and
 * sections. The decode function runs it twice over the same bytes, first only to check and then to
 * write, so a refused set leaves the table alone. Each path slot owns a fixed piece of memory for
 * its taps and sections, so code that fills a slot must write into that piece and keep the slot's
 * pointers.
 */
#include "zdsp/modules/sonvale/filter_matrix.h"

#include "zdsp/core/field_callbacks.h"
#include "zdsp/core/filter_bounds.h"
#include "zdsp/core/fir.h"

#include <zdsp_sonvale.nanopb.h>

#include <algorithm>
#include <array>
#include <span>

namespace zdsp {
namespace {

// Ends at path_count, so slots above it, which may still hold filters of an earlier set, stay out
// of sight.
std::span<zdsp_filter_path> paths_of(const zdsp_filter_matrix& matrix) {
    return {matrix.paths, matrix.paths + matrix.path_count};
}

class filter_set_reader {
public:
    filter_set_reader(zdsp_filter_matrix& matrix, decode_pass pass)
        : matrix_(matrix), storing_(pass == decode_pass::store) {}

    // Takes the stream by value, so each pass starts again at the first byte. path_count is
    // written last and only by the storing pass.
    bool read(pb_istream_t stream) {
        auto on_channel = [this](pb_istream_t& field) { return read_channel(field); };
        zdsp_sonvale_filter_set message{};
        message.channels = field_callback(on_channel);
        if (!read_message(stream, message))
            return false;
        if (storing_)
            matrix_.path_count = num_paths_;
        return true;
    }

private:
    // A channel's number is its position in the set. It has to go up before read_message, because
    // the filter callbacks run inside that call. Starting from -1, the first channel becomes 0,
    // and a channel without filters still uses up a number.
    bool read_channel(pb_istream_t& stream) {
        auto on_filter = [this](pb_istream_t& field) {
            // The capacity is tested before the slot is indexed. The checking pass refers to the
            // slot too, but writes nothing through it.
            return num_paths_ < matrix_.max_paths && read_filter(field, matrix_.paths[num_paths_++]);
        };
        zdsp_sonvale_channel message{};
        message.filters = field_callback(on_filter);
        ++channel_;
        return read_message(stream, message);
    }

    // When storing, taps and sections go straight into the slot's memory as they arrive. The other
    // fields follow once the whole message is read, since protobuf fields may come in any order,
    // and the slot's own pointers are put back unchanged.
    bool read_filter(pb_istream_t& stream, zdsp_filter_path& path) const {
        float_list_reader taps{storing_ ? path.taps : nullptr, matrix_.max_taps};
        std::int32_t num_sections = 0;
        auto on_section = [&](pb_istream_t& field) {
            return num_sections < matrix_.max_sections && read_section(field, path, num_sections++);
        };
        zdsp_sonvale_filter message{};
        message.taps = field_callback(taps);
        message.sections = field_callback(on_section);
        // The sum of the absolute taps is the most by which they can raise a peak: taps of 0.5 and
        // -0.25 give 0.75.
        if (!read_message(stream, message) || !is_bounded_gain(taps.absolute_sum))
            return false;
        if (storing_)
            path = {message.sample_rate, channel_,      taps.count,     num_sections,
                    path.taps,           path.sections, message.latency};
        return true;
    }

    // m1 and m2 are negated only for the check, which takes them as denominator coefficients: an
    // m1 of 0.5 is tested as -0.5 but stored as 0.5.
    bool read_section(pb_istream_t& stream, const zdsp_filter_path& path, std::ptrdiff_t index) const {
        zdsp_sonvale_section section{};
        // The denominator is 1 - m1 z^-1 - m2 z^-2.
        if (!read_message(stream, section) ||
            !is_bounded_section(section.b0, section.b1, 0.0f, -section.m1, -section.m2))
            return false;
        if (storing_)
            std::ranges::copy(std::array{section.b0, section.b1, section.m1, section.m2},
                              path.sections + index * k_fir_section_coefficients);
        return true;
    }

    zdsp_filter_matrix& matrix_;
    bool storing_;
    std::int32_t channel_ = -1;
    std::int32_t num_paths_ = 0;
};

} // namespace

// Measuring and placing must make the same takes in the same order, or the measured size would not
// fit the layout. Only the storing of pointers therefore depends on placing().
zdsp_filter_matrix* carve_filter_matrix(memory_carver& carver, std::int32_t max_frames,
                                        std::int32_t max_sections, std::int32_t max_taps,
                                        std::int32_t max_paths, std::int32_t num_channels) {
    auto* self = carver.take<zdsp_filter_matrix>();
    auto* paths = carver.take<zdsp_filter_path>(max_paths);
    auto* histories = carver.take<float*>(num_channels);
    auto* states = carver.take<float*>(num_channels);
    for (int c = 0; c < num_channels; ++c) {
        // Added in 64 bits, so that two large capacities cannot overflow the sum.
        auto* history = carver.take<float>(std::int64_t{max_frames} + max_taps);
        auto* state = carver.take<float>(count_of({max_sections, k_fir_section_states}));
        if (carver.placing()) {
            histories[c] = history;
            states[c] = state;
        }
    }
    for (int k = 0; k < max_paths; ++k) {
        auto* taps = carver.take<float>(max_taps);
        auto* sections = carver.take<float>(count_of({max_sections, k_fir_section_coefficients}));
        if (carver.placing()) {
            paths[k].taps = taps;
            paths[k].sections = sections;
        }
    }
    if (carver.placing())
        *self = {max_sections, max_taps, max_paths, num_channels, paths, histories, states, 0};
    return self;
}

} // namespace zdsp

std::uint32_t zdsp_filter_matrix_get_memory_size(const zdsp_static_parameters_common* common,
                                                 std::int32_t max_sections, std::int32_t max_taps,
                                                 std::int32_t max_paths, std::int32_t num_channels) {
    return zdsp::measure(zdsp::carve_filter_matrix, common->max_frames, max_sections, max_taps, max_paths,
                         num_channels);
}

// Uses only max_frames from `common` and answers OK whatever the capacities are, so the caller has
// to check them beforehand.
zdsp_status zdsp_filter_matrix_init(zdsp_filter_matrix** handle, const zdsp_static_parameters_common* common,
                                    std::int32_t max_sections, std::int32_t max_taps, std::int32_t max_paths,
                                    std::int32_t num_channels, std::int8_t** running) {
    *handle = zdsp::place(running, zdsp::carve_filter_matrix, common->max_frames, max_sections, max_taps,
                          max_paths, num_channels);
    return ZDSP_OK;
}

zdsp_status zdsp_filter_matrix_decode(zdsp_filter_matrix* matrix, const void* bytes, std::size_t length,
                                      bool reverse_taps) {
    const pb_istream_t stream = pb_istream_from_buffer(static_cast<const pb_byte_t*>(bytes), length);
    // Both passes apply the same checks, so a set that gets through the first is not refused
    // half-way through the second, when slots have already been overwritten.
    for (const auto pass : {zdsp::decode_pass::validate, zdsp::decode_pass::store})
        if (!zdsp::filter_set_reader(*matrix, pass).read(stream))
            return ZDSP_ERR_CHANNELS;
    // Only the paths just stored are turned round, each of them once: taps 1, 2, 3 become 3, 2, 1.
    if (reverse_taps)
        for (const zdsp_filter_path& path : zdsp::paths_of(*matrix))
            std::reverse(path.taps, path.taps + path.num_taps);
    return ZDSP_OK;
}

const zdsp_filter_path* zdsp_filter_matrix_find(const zdsp_filter_matrix* matrix, std::int32_t sample_rate,
                                                std::int32_t channel) {
    for (const zdsp_filter_path& path : zdsp::paths_of(*matrix))
        if (path.sample_rate == sample_rate && path.channel == channel)
            return &path;
    return nullptr;
}

// Counts paths, not channels, so two paths with the same key count as two.
std::int32_t zdsp_filter_matrix_count_rate(const zdsp_filter_matrix* matrix, std::int32_t sample_rate) {
    return static_cast<std::int32_t>(
        std::ranges::count(zdsp::paths_of(*matrix), sample_rate, &zdsp_filter_path::sample_rate));
}

void zdsp_filter_matrix_add_identity(zdsp_filter_matrix* matrix, std::int32_t sample_rate,
                                     std::int32_t channel, bool reversed) {
    constexpr int k_num_taps = 4;
    if (matrix->path_count >= matrix->max_paths || matrix->max_taps < k_num_taps || matrix->max_sections < 1)
        return;
    float taps[k_num_taps]{};
    float section[zdsp::k_fir_section_coefficients]{};
    // Index 3 is where the first of four taps lands when they are reversed, so a reversed identity
    // fits among paths decoded with reverse_taps.
    taps[reversed ? k_num_taps - 1 : 0] = 1.0f;
    const zdsp_filter_path identity{sample_rate, channel, k_num_taps, 1, taps, section, 0};
    // The arrays above are local. The slot outlives them because the copy moves their values into
    // its own memory.
    zdsp_filter_path_copy(&matrix->paths[matrix->path_count++], &identity);
}

// A plain assignment would leave both paths sharing the source's memory. Capacities are not
// checked here: the destination must have room for the source's taps and sections.
void zdsp_filter_path_copy(zdsp_filter_path* destination, const zdsp_filter_path* source) {
    zdsp_filter_path copy = *source;
    copy.taps = destination->taps;
    copy.sections = destination->sections;
    std::copy_n(source->taps, source->num_taps, copy.taps);
    std::copy_n(source->sections, source->num_sections * zdsp::k_fir_section_coefficients, copy.sections);
    *destination = copy;
}
