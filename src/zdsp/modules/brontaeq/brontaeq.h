/// A parametric equalizer of up to ten filters in series. Every change of a filter crossfades over one block
/// into a fresh cascade; the switch does not fade, and nothing is delayed.
#pragma once

#include "zdsp/core/module.h"

namespace zdsp::brontaeq {

inline constexpr std::int32_t k_max_filters = 10;

inline constexpr std::int32_t k_enable_blob = 910;
/// A `zdsp_brontaeq_state`. Each entry replaces the filter that its index names; the others stay.
inline constexpr std::int32_t k_state_blob = 911;
inline constexpr std::uint32_t k_max_state_bytes = 628;

// The answers to a state of another version.
inline constexpr zdsp_status k_wrong_major_version = 6;
inline constexpr zdsp_status k_newer_minor_version = 7;

/// A float parameter's id is (filter + 1) * 100 + field.
inline constexpr std::int32_t k_ids_per_filter = 100;
enum param_field : std::int32_t { k_field_fchz, k_field_gaindb, k_field_q, k_field_enabled, k_num_fields };

} // namespace zdsp::brontaeq

constexpr std::int32_t zdsp_brontaeq_param_filter_index(std::int32_t id) {
    return id / zdsp::brontaeq::k_ids_per_filter - 1;
}

constexpr std::int32_t zdsp_brontaeq_param_field(std::int32_t id) {
    return id % zdsp::brontaeq::k_ids_per_filter;
}

std::uint32_t zdsp_brontaeq_get_memory_size();
/// The module and all its filters start disabled.
zdsp_status zdsp_brontaeq_init(void* memory);

/// `blob` is a `zdsp_brontaeq_static_params`; one of another version leaves the built-in number of filters.
std::uint32_t zdsp_brontaeq_get_memory_size_static(const zdsp_static_parameters_common* common,
                                                   const void* blob, std::uint32_t length);
zdsp_status zdsp_brontaeq_init_static(void* memory, const zdsp_static_parameters_common* common,
                                      const void* blob, std::uint32_t length);
