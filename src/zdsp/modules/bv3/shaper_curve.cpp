/*
 * Builds a wave-shaping curve into a lookup table and applies it to samples. A rebuild starts from
 * a ramp of abscissas, lets the callback replace them by its curve, then limits, rounds and scales
 * the result if enabled, and finally moves it through the origin. The single setters go through
 * configure, which rebuilds only on a difference. What the callback reads from its context is not
 * compared, so changes there need an explicit rebuild.
 */
#include "zdsp/modules/bv3/shaper_curve.h"

#include "zdsp/core/levels.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr std::int32_t k_points = 1025;
// The number of points is odd, so that input 0 falls exactly on a point: index 512, with 512 steps
// of 5 / 512 on either side.
constexpr std::int32_t k_origin = k_points / 2;
constexpr float k_reach = 5.0f;
constexpr float k_step = k_reach / k_origin;
constexpr zdsp_lookup_table_config k_table{k_points, -k_reach, k_origin / k_reach};

void move_through_origin(std::span<float> values) {
    // A copy is needed, because the loop also sets the value at the origin to 0.
    const float offset = values[k_origin];
    for (float& value : values)
        value -= offset;
}

/// Once the curve has reached the limit it stays there, even where it would turn back.
template <class Iterator>
void limit_outwards(Iterator origin, Iterator end, float limit) {
    // With a limit of 2, the values 0, 1.5, 2.5, 1 become 0, 1.5, 2, 2. The sign is that of the
    // first value beyond the limit.
    const auto beyond = std::find_if(origin, end, [limit](float value) { return std::abs(value) > limit; });
    if (beyond != end)
        std::fill(beyond, end, std::copysign(limit, *beyond));
}

/// A bilinear first-order low-pass along the table, starting settled on the first value.
template <class Iterator>
void low_pass(Iterator first, Iterator end, double width_in_steps) {
    // Twice the input weight plus the feedback is 1, so flat stretches keep their height. A
    // softness of 0.2 is 20.48 steps wide, which gives a weight of about 0.024 and a feedback of
    // about 0.952.
    const double input_weight = 1.0 / (1.0 + 2.0 * width_in_steps);
    const double feedback = 1.0 - 2.0 * input_weight;
    double previous_input = *first;
    double output = previous_input;
    for (Iterator value = std::next(first); value != end; ++value) {
        output = input_weight * (*value + previous_input) + feedback * output;
        previous_input = *value;
        *value = static_cast<float>(output);
    }
}

void soft_limit(std::span<float> values, const zdsp_shaper_curve_settings& settings) {
    const float limit = zdsp_db_to_gain(settings.limit_db);
    // The limit is measured from the value at input 0, so that value has to be taken out first.
    move_through_origin(values);
    limit_outwards(values.begin() + k_origin, values.end(), limit);
    // Counted from the back, index 512 is again the origin, since 512 points lie on each side.
    // Each half is thus searched outwards from the middle.
    limit_outwards(values.rbegin() + k_origin, values.rend(), limit);
    if (settings.softness > 0.0f) {
        const double width_in_steps = double{settings.softness} / k_step;
        low_pass(values.begin(), values.end(), width_in_steps);
        // The second pass runs backwards to cancel the lag of the first, which would otherwise
        // shift the curve towards larger inputs.
        low_pass(values.rbegin(), values.rend(), width_in_steps);
    }
    zdsp_vec_scale(values.data(), zdsp_db_to_gain(settings.gain_db), values.data(), k_points);
}

template <class Value>
void change(zdsp_shaper_curve* curve, Value zdsp_shaper_curve_settings::*setting, Value value) {
    // The change is made on a copy, so that configure can still compare it with the settings in
    // force.
    zdsp_shaper_curve_settings settings = curve->settings;
    settings.*setting = value;
    zdsp_shaper_curve_configure(curve, settings);
}

} // namespace

zdsp_shaper_curve* zdsp::bv3::carve_shaper_curve(memory_carver& carver, zdsp_shaper_curve_callback callback,
                                                 void* context) {
    auto* curve = carver.take<zdsp_shaper_curve>();
    auto* table = carve_lookup_table(carver, k_table);
    if (carver.placing()) {
        *curve = {.callback = callback, .context = context, .table = table};
        // The rebuild reads the callback and the table through `curve`, so it must follow the
        // assignment.
        zdsp_shaper_curve_rebuild(curve);
    }
    return curve;
}

std::uint32_t zdsp_shaper_curve_get_memory_size() {
    return zdsp::measure(zdsp::bv3::carve_shaper_curve, nullptr, nullptr);
}

void zdsp_shaper_curve_init(zdsp_shaper_curve** handle, zdsp_shaper_curve_callback callback, void* context,
                            std::int8_t** running) {
    *handle = zdsp::place(running, zdsp::bv3::carve_shaper_curve, callback, context);
}

void zdsp_shaper_curve_rebuild(zdsp_shaper_curve* curve) {
    const std::span values(zdsp_lookup_table_values(curve->table), k_points);
    zdsp_ramp_fill(values.data(), k_points, -k_reach, k_step);
    if (curve->callback != nullptr)
        curve->callback(curve->context, values.data(), k_points);
    if (curve->settings.enabled)
        soft_limit(values, curve->settings);
    // Rounding can lift the origin, for instance where a curve has its lowest point there, and a
    // callback may have an offset of its own. Moving the curve again makes silence stay silence.
    move_through_origin(values);
}

void zdsp_shaper_curve_configure(zdsp_shaper_curve* curve, const zdsp_shaper_curve_settings& settings) {
    if (settings == curve->settings)
        return;
    curve->settings = settings;
    zdsp_shaper_curve_rebuild(curve);
}

void zdsp_shaper_curve_set_enabled(zdsp_shaper_curve* curve, bool enabled) {
    change(curve, &zdsp_shaper_curve_settings::enabled, enabled);
}

void zdsp_shaper_curve_set_limit_db(zdsp_shaper_curve* curve, float limit_db) {
    change(curve, &zdsp_shaper_curve_settings::limit_db, limit_db);
}

void zdsp_shaper_curve_set_gain_db(zdsp_shaper_curve* curve, float gain_db) {
    change(curve, &zdsp_shaper_curve_settings::gain_db, gain_db);
}

void zdsp_shaper_curve_set_softness(zdsp_shaper_curve* curve, float softness) {
    change(curve, &zdsp_shaper_curve_settings::softness, softness);
}

void zdsp_shaper_curve_process(const zdsp_shaper_curve* curve, float* samples, std::int32_t count) {
    // With neither a limit nor a callback the table holds a straight line, so the lookup can be
    // left out.
    if (curve->settings.enabled || curve->callback != nullptr)
        zdsp_lookup_table_interpolate(curve->table, samples, count);
}
