/// The amplitude envelope by which a harmonic generator normalises its input: a peak hold on the power,
/// then a first-order attack and a second-order release.
#pragma once

#include <cstdint>

namespace zdsp::bv3 {

class level_detector {
public:
    struct ballistics {
        /// Attack and release count as at least 1 ms.
        float attack_ms = 0;
        float release_ms = 0;
        /// 0 is a first-order release; below 1 it is overdamped, at 1 critically damped, above 1 it rings.
        float release_shape = 0;
    };

    /// Does nothing for a rate below 1.
    void tune(const ballistics& times, std::int32_t sample_rate);
    void set_hold(std::int32_t samples);
    /// Starts again from a high level. Follow it with `tune`.
    void reset();

    /// Every level is above 0.
    void process(const float* input, float* levels, std::int32_t count);

private:
    /// One sample of the release, as a map of the two parts of the envelope.
    struct transition {
        float direct_from_direct = 0;
        float direct_from_stored = 0;
        float stored_from_direct = 0;
        float stored_from_stored = 0;
    };

    /// The envelope of the power is `direct` + `release_tau_` x `stored`; a release moves it from the
    /// first part into the second.
    struct state {
        float peak = 0;
        std::int32_t hold_counter = 0;
        float envelope = 1;
        float direct = 0.5f;
        float stored = 0.5f;
    };

    static transition second_order_release(double tau_s, double shape, double period_s);

    state state_;
    transition release_;
    float attack_coef_ = 0;
    float release_coef_ = 0;
    float release_tau_ = 1;
    /// Makes up for the release, which keeps draining the envelope during an attack.
    float envelope_scale_ = 1;
    std::int32_t hold_samples_ = 0;
};

} // namespace zdsp::bv3
