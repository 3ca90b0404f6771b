/// A decoded `zdsp.sonvale.filter_set`: a table of filters by sample rate and channel, with the memory in
/// which each channel runs its filter. The capacities are fixed at init.
#pragma once

#include "zdsp/core/memory_carver.h"
#include "zdsp/core/module.h"

struct zdsp_filter_path {
    std::int32_t sample_rate;
    std::int32_t channel;
    std::int32_t num_taps;
    std::int32_t num_sections;
    /// In the forms of fir.h, once the taps have been reversed.
    float* taps;
    float* sections;
    /// The delay that the filter is said to contain, in samples, as stated (zdsp/core/claimed_latency.h).
    std::int32_t latency;
};

struct zdsp_filter_matrix {
    std::int32_t max_sections;
    std::int32_t max_taps;
    std::int32_t max_paths;
    std::int32_t num_channels;
    zdsp_filter_path* paths;
    /// One of each for every channel.
    float** histories;
    float** states;
    std::int32_t path_count;
};

namespace zdsp {

/// An empty matrix, as a part of its owner's layout.
zdsp_filter_matrix* carve_filter_matrix(memory_carver& carver, std::int32_t max_frames,
                                        std::int32_t max_sections, std::int32_t max_taps,
                                        std::int32_t max_paths, std::int32_t num_channels);

} // namespace zdsp

std::uint32_t zdsp_filter_matrix_get_memory_size(const zdsp_static_parameters_common* common,
                                                 std::int32_t max_sections, std::int32_t max_taps,
                                                 std::int32_t max_paths, std::int32_t num_channels);
zdsp_status zdsp_filter_matrix_init(zdsp_filter_matrix** handle, const zdsp_static_parameters_common* common,
                                    std::int32_t max_sections, std::int32_t max_taps, std::int32_t max_paths,
                                    std::int32_t num_channels, std::int8_t** running);

/// Refuses, changing nothing, a set that is malformed, exceeds a capacity or holds a filter that fails
/// filter_bounds.h: taps of too great a gain, or a section that is unstable or too loud.
zdsp_status zdsp_filter_matrix_decode(zdsp_filter_matrix* matrix, const void* bytes, std::size_t length,
                                      bool reverse_taps);

/// The first path with this key, or null.
const zdsp_filter_path* zdsp_filter_matrix_find(const zdsp_filter_matrix* matrix, std::int32_t sample_rate,
                                                std::int32_t channel);
std::int32_t zdsp_filter_matrix_count_rate(const zdsp_filter_matrix* matrix, std::int32_t sample_rate);

/// Appends a filter of four taps and one silent section that changes nothing, if the matrix has room for it.
void zdsp_filter_matrix_add_identity(zdsp_filter_matrix* matrix, std::int32_t sample_rate,
                                     std::int32_t channel, bool reversed);

/// Into the destination's own storage.
void zdsp_filter_path_copy(zdsp_filter_path* destination, const zdsp_filter_path* source);
