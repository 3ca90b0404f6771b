/*
 * Lays out, fills in and reads a table of evenly spaced values, turning each sample into a
 * position counted in table steps and interpolating between the two nearest values.
 */
#include "zdsp/modules/bv3/lookup_table.h"

#include <algorithm>
#include <span>

zdsp_lookup_table* zdsp::bv3::carve_lookup_table(memory_carver& carver,
                                                 const zdsp_lookup_table_config& config) {
    auto* table = carver.take<zdsp_lookup_table>();
    auto* values = carver.take<float>(config.n);
    // The same function measures the layout, so it writes only when it is really placing.
    if (carver.placing())
        *table = {values, config};
    return table;
}

std::uint32_t zdsp_lookup_table_get_memory_size(const zdsp_lookup_table_config* config) {
    return zdsp::measure(zdsp::bv3::carve_lookup_table, *config);
}

void zdsp_lookup_table_init(zdsp_lookup_table** handle, const zdsp_lookup_table_config* config,
                            std::int8_t** running) {
    *handle = zdsp::place(running, zdsp::bv3::carve_lookup_table, *config);
}

float* zdsp_lookup_table_values(zdsp_lookup_table* table) {
    return table->values;
}

void zdsp_lookup_table_interpolate(const zdsp_lookup_table* table, float* samples, std::int32_t count) {
    const auto [values, config] = *table;
    // The last segment starts at n - 2, because reading a segment also needs the value after it.
    const auto last_segment = static_cast<float>(config.n - 2);
    for (float& sample : std::span(samples, count)) {
        const float position = (sample - config.x0) * config.scale;
        // In this order of arguments, NaN picks the first segment.
        const auto segment = static_cast<std::int32_t>(std::min(std::max(0.0f, position), last_segment));
        const float rise = values[segment + 1] - values[segment];
        // `position` is not clamped, so inputs outside the table extrapolate: with n = 1025, x0 =
        // -5 and scale = 102.4, input 6 gives position 1126.4 on segment 1023.
        sample = values[segment] + rise * (position - static_cast<float>(segment));
    }
}
