/// A decoded `zdsp.mimo_filter.preset_m`: for each of a few sample rates, a FIR filter from every input to
/// every output. The capacities are fixed at init.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/status.h"

#include <pb.h>

#include <cstdint>

struct zdsp_mimo_filter {
    float* taps;
    std::int32_t num_taps;
};

struct zdsp_mimo_filter_entry {
    /// Input i to output o is filter o + outputs * i.
    zdsp_mimo_filter* filters;
    std::int32_t num_filters;
    std::int32_t sample_rate;
    /// The delay that the filters are said to contain, in samples, as stated (claimed_latency.h).
    std::int32_t latency;
};

struct zdsp_mimo_filter_set_header {
    const char* name;
    std::int32_t num_inputs;
    std::int32_t num_outputs;
    std::int32_t entry_count;
    zdsp_mimo_filter_entry* entries;
};

struct zdsp_mimo_filter_set : zdsp_mimo_filter_set_header {
    char name_buffer[64];
    std::int32_t capacity;
    std::int32_t filters_per_entry;
    std::int32_t max_taps;
    /// Where `zdsp_mimo_filter_set_get_matrix` builds its answer.
    const float** tap_pointers;
    const float* const** rows;
};

/// matrix[input][output] points at the taps.
using zdsp_mimo_matrix = const float* const* const*;

namespace zdsp {

/// An empty set, as a part of its owner's layout.
zdsp_mimo_filter_set* carve_mimo_filter_set(memory_carver& carver, std::int32_t capacity,
                                            std::int32_t filters_per_entry, std::int32_t max_taps);

} // namespace zdsp

std::uint32_t zdsp_mimo_filter_set_get_memory_size(std::int32_t capacity, std::int32_t filters_per_entry,
                                                   std::int32_t max_taps);
/// Returns the bytes used.
std::uint32_t zdsp_mimo_filter_set_init(zdsp_mimo_filter_set** handle, std::int32_t capacity,
                                        std::int32_t filters_per_entry, std::int32_t max_taps,
                                        std::int8_t** running);

/// Refuses, changing nothing, a preset that is malformed, exceeds a capacity or holds taps of too great a
/// gain (filter_bounds.h).
zdsp_status zdsp_mimo_filter_set_decode(zdsp_mimo_filter_set* set, const void* bytes, std::size_t length);
/// The same for a stream over a buffer. Any other can be read only once, so its failure empties the set.
zdsp_status zdsp_mimo_filter_set_decode_stream(zdsp_mimo_filter_set* set, pb_istream_t* stream);

void zdsp_mimo_filter_set_copy_header(zdsp_mimo_filter_set_header* destination,
                                      const zdsp_mimo_filter_set* set);
/// The first entry for the rate, or null.
const zdsp_mimo_filter_entry* zdsp_mimo_filter_set_find_rate(const zdsp_mimo_filter_set_header* set,
                                                             std::int32_t sample_rate);
/// Null unless the rate's entry has exactly one filter for each input and output, all of one length above 0.
/// Valid until the next call or decode. `length` may be null.
zdsp_mimo_matrix zdsp_mimo_filter_set_get_matrix(zdsp_mimo_filter_set* set, std::int32_t sample_rate,
                                                 std::int32_t* length);
