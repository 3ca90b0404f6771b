#include "zdsp/modules/virtualbass3/detector.h"

#include "zdsp/core/fast_math.h"

#include <cmath>

using namespace zdsp::virtualbass3;

namespace {

constexpr float k_smoothing_seconds = 0.003f;
constexpr float k_shortest_hold_seconds = 0.07f;
constexpr float k_envelope_floor = 1e-7f;

} // namespace

void zdsp_virtualbass3_detector::design(std::int32_t order, float harmonic_region_hz, float sample_rate) {
    const auto region_periods = static_cast<float>(std::max(order - 1, 1) * 2);
    peaks_ = peak_envelope(
        std::max(region_periods * sample_rate / harmonic_region_hz, k_shortest_hold_seconds * sample_rate));
    smoothing_ = 1.0f - std::exp(-1.0f / (k_smoothing_seconds * sample_rate));
    fastest_release_ =
        1.0f - std::exp(-harmonic_region_hz / (2.0f * std::sqrt(static_cast<float>(order)) * sample_rate));
    reset();
}

void zdsp_virtualbass3_detector::reset() {
    peaks_.reset();
    log2_envelope_ = 0.0f;
    smoothed_envelope_ = 1.0f;
}

void zdsp_virtualbass3_detector::process(const float* input, const detector_timing& timing,
                                         float* inverse_envelope, std::int32_t num_frames) {
    low_block peaks;
    peaks_.process(input, timing.period.data(), peaks.data(), num_frames);

    // An instant attack and a release in decibels, then a short linear smoother.
    float log2_envelope = log2_envelope_;
    float smoothed = smoothed_envelope_;
    for (std::int32_t k = 0; k < num_frames; ++k) {
        const float log2_peak = zdsp_fast_log2(peaks[k] + k_envelope_floor);
        const float release = std::min(timing.release[k], fastest_release_);
        log2_envelope = std::max(log2_peak, (1.0f - release) * log2_envelope + release * log2_peak);
        smoothed = smoothing_ * zdsp_fast_exp2(log2_envelope) + (1.0f - smoothing_) * smoothed;
        // The smoother may lag an onset by 6 dB at most.
        inverse_envelope[k] = std::max(0.5f * peaks[k], smoothed);
    }
    log2_envelope_ = log2_envelope;
    smoothed_envelope_ = smoothed;

    zdsp_fast_reciprocal_fine_inplace(inverse_envelope, num_frames);
}
