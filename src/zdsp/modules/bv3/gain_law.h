/// What the compressor and the expander have in common. Both work in dB, one step for each STFT frame.
#pragma once

#include <algorithm>
#include <cmath>

namespace zdsp::bv3 {

/// An attack time is raised to this, and reads back so.
inline constexpr float k_shortest_attack_ms = 1e-12f;
/// The steps a second at which a curve for display is traced.
inline constexpr float k_curve_rate = 10000.0f;

/// Attenuation against the distance from a threshold: a parabola up to the knee's width, then a line.
class knee_curve {
public:
    knee_curve() = default;
    /// A width that is not above 0 gives a hard knee.
    knee_curve(float slope, float width_db)
        : slope_(slope), width_db_(std::max(0.0f, width_db)),
          knee_coef_(width_db > 0.0f ? slope / (2.0f * width_db) : 0.0f) {}

    /// The distance is at least 0.
    float operator()(float distance_db) const {
        return distance_db <= width_db_ ? knee_coef_ * distance_db * distance_db
                                        : (distance_db - 0.5f * width_db_) * slope_;
    }

private:
    float slope_ = 0;
    float width_db_ = 0;
    float knee_coef_ = 0;
};

/// A message without a ratio carries 0, which counts as 1.
inline float effective_ratio(float ratio) {
    return ratio > 0.0f ? ratio : 1.0f;
}

/// The share of the remaining distance that a one-pole smoother covers in a step.
inline float one_pole_step(float rate, float time_ms) {
    return rate * time_ms < 1.0f ? 1.0f : -std::expm1(-1000.0f / (rate * time_ms));
}

} // namespace zdsp::bv3
