/// A function sampled at even steps and read back by linear interpolation. Beyond its ends it continues
/// along its first and last segments.
#pragma once

#include "zdsp/core/memory_carver.h"

#include <cstdint>

struct zdsp_lookup_table_config {
    /// At least 2.
    std::int32_t n;
    /// The abscissa of the first value.
    float x0;
    /// Values for each unit of the abscissa.
    float scale;
};

struct zdsp_lookup_table {
    float* values;
    zdsp_lookup_table_config config;
};

namespace zdsp::bv3 {

/// A table of zeros, as a part of its owner's layout.
zdsp_lookup_table* carve_lookup_table(memory_carver& carver, const zdsp_lookup_table_config& config);

} // namespace zdsp::bv3

std::uint32_t zdsp_lookup_table_get_memory_size(const zdsp_lookup_table_config* config);
void zdsp_lookup_table_init(zdsp_lookup_table** handle, const zdsp_lookup_table_config* config,
                            std::int8_t** running);

float* zdsp_lookup_table_values(zdsp_lookup_table* table);
void zdsp_lookup_table_interpolate(const zdsp_lookup_table* table, float* samples, std::int32_t count);
