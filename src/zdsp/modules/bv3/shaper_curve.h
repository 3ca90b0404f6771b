/// A wave shaper: a curve over [-5, 5] that is limited, has its corners rounded and is kept as a table.
/// The table is built in the calls that change a setting, never while processing.
#pragma once

#include "zdsp/modules/bv3/lookup_table.h"

/// Replaces abscissas by the values of the curve before it is limited.
using zdsp_shaper_curve_callback = void (*)(void* context, float* values, std::int32_t count);

struct zdsp_shaper_curve_settings {
    /// Whether the limit, the rounding and the gain apply.
    bool enabled = true;
    float limit_db = 6.0f;
    /// The width of the rounding, in units of the input.
    float softness = 0.2f;
    float gain_db = 0.0f;

    bool operator==(const zdsp_shaper_curve_settings&) const = default;
};

struct zdsp_shaper_curve {
    zdsp_shaper_curve_settings settings;
    /// Null for the straight line.
    zdsp_shaper_curve_callback callback = nullptr;
    void* context = nullptr;
    zdsp_lookup_table* table = nullptr;
};

namespace zdsp::bv3 {

/// A curve built with the default settings, as a part of its owner's layout.
zdsp_shaper_curve* carve_shaper_curve(memory_carver& carver, zdsp_shaper_curve_callback callback,
                                      void* context);

} // namespace zdsp::bv3

std::uint32_t zdsp_shaper_curve_get_memory_size();
void zdsp_shaper_curve_init(zdsp_shaper_curve** handle, zdsp_shaper_curve_callback callback, void* context,
                            std::int8_t** running);
inline void zdsp_shaper_curve_close(zdsp_shaper_curve* /*curve*/) {}

/// For when the callback's curve has changed.
void zdsp_shaper_curve_rebuild(zdsp_shaper_curve* curve);

// The setters rebuild the table only when they change something.
void zdsp_shaper_curve_configure(zdsp_shaper_curve* curve, const zdsp_shaper_curve_settings& settings);
void zdsp_shaper_curve_set_enabled(zdsp_shaper_curve* curve, bool enabled);
void zdsp_shaper_curve_set_limit_db(zdsp_shaper_curve* curve, float limit_db);
void zdsp_shaper_curve_set_gain_db(zdsp_shaper_curve* curve, float gain_db);
void zdsp_shaper_curve_set_softness(zdsp_shaper_curve* curve, float softness);

inline bool zdsp_shaper_curve_get_enabled(const zdsp_shaper_curve* curve) {
    return curve->settings.enabled;
}

inline float zdsp_shaper_curve_get_limit_db(const zdsp_shaper_curve* curve) {
    return curve->settings.limit_db;
}

inline float zdsp_shaper_curve_get_gain_db(const zdsp_shaper_curve* curve) {
    return curve->settings.gain_db;
}

inline float zdsp_shaper_curve_get_softness(const zdsp_shaper_curve* curve) {
    return curve->settings.softness;
}

/// A disabled curve without a callback leaves the samples as they are.
void zdsp_shaper_curve_process(const zdsp_shaper_curve* curve, float* samples, std::int32_t count);
