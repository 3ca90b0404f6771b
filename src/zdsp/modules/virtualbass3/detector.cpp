/*
 * Follows the level of a signal in four steps: a peak envelope, a release in the logarithmic
 * domain, a short linear smoother and a floor tied to the peaks, whose reciprocal is the result.
 * The envelope state carries over from block to block. Design must run before processing, since it
 * sets the time constants.
 */
#include "zdsp/modules/virtualbass3/detector.h"

#include "support/Simd.h"
#include "zdsp/core/fast_math.h"

#include <cmath>

using namespace zdsp::virtualbass3;

namespace {

constexpr float k_smoothing_seconds = 0.003f;
constexpr float k_shortest_hold_seconds = 0.07f;
constexpr float k_envelope_floor = 1e-7f;

} // namespace

void zdsp_virtualbass3_detector::design(std::int32_t order, float harmonic_region_hz, float sample_rate) {
    // At 3000 Hz and a region of 100 Hz, order 8 gives 14 periods of 30 samples, so 420; order 2
    // gives 60, and the 0.07 s minimum of 210 takes over.
    const auto region_periods = static_cast<float>(std::max(order - 1, 1) * 2);
    peaks_ = peak_envelope(
        std::max(region_periods * sample_rate / harmonic_region_hz, k_shortest_hold_seconds * sample_rate));
    smoothing_ = 1.0f - std::exp(-1.0f / (k_smoothing_seconds * sample_rate));
    // Higher orders release more slowly: at those same rates, order 4 moves about 0.8% of the way
    // per sample.
    fastest_release_ =
        1.0f - std::exp(-harmonic_region_hz / (2.0f * std::sqrt(static_cast<float>(order)) * sample_rate));
    reset();
}

void zdsp_virtualbass3_detector::reset() {
    peaks_.reset();
    // Both states stand for an envelope of 1, whose logarithm is 0, so the gain starts near 1 and
    // not at its maximum.
    log2_envelope_ = 0.0f;
    smoothed_envelope_ = 1.0f;
}

void zdsp_virtualbass3_detector::process(const float* input, const detector_timing& timing,
                                         float* inverse_envelope, std::int32_t num_frames) {
    using zelvo::simd::Float4;
    using zelvo::simd::kLanes;

    low_block peaks;
    peaks_.process(input, timing.period.data(), peaks.data(), num_frames);
    const std::int32_t whole = num_frames - num_frames % kLanes;

    low_block log2_peaks;
    // The floor keeps the logarithm finite in silence and limits the gain to about 1e7.
    for (std::int32_t k = 0; k < whole; k += kLanes)
        zelvo::simd::store(&log2_peaks[k], zelvo::simd::load(&peaks[k]) + Float4(k_envelope_floor));
    for (std::int32_t k = whole; k < num_frames; ++k)
        log2_peaks[k] = peaks[k] + k_envelope_floor;
    zdsp_fast_log2_vec(log2_peaks.data(), log2_peaks.data(), num_frames);

    // An instant attack and a release in decibels, then a short linear smoother.
    low_block envelope;
    float log2_envelope = log2_envelope_;
    const float fastest_release = fastest_release_;
    for (std::int32_t k = 0; k < num_frames; ++k) {
        const float log2_peak = log2_peaks[k];
        const float release = std::min(timing.release[k], fastest_release);
        // A peak above the envelope also exceeds the mix, so it is taken at once; a lower one is
        // approached by the release fraction.
        log2_envelope = std::max(log2_peak, (1.0f - release) * log2_envelope + release * log2_peak);
        envelope[k] = log2_envelope;
    }
    log2_envelope_ = log2_envelope;
    zdsp_fast_exp2_vec(envelope.data(), envelope.data(), num_frames);

    const float smoothing = smoothing_;
    float smoothed = smoothed_envelope_;
    for (std::int32_t k = 0; k < num_frames; ++k)
        envelope[k] = smoothed = smoothing * envelope[k] + (1.0f - smoothing) * smoothed;
    // Saved before the floor below is applied, so the floor never feeds back into the smoother.
    smoothed_envelope_ = smoothed;

    // The smoother may lag an onset by 6 dB at most.
    for (std::int32_t k = 0; k < whole; k += kLanes) {
        // Without this, a jump from silence to 1 would read about 0.1 after one sample at 3000 Hz,
        // a gain near 10; the floor holds it to 2.
        const Float4 floor = Float4(0.5f) * zelvo::simd::load(&peaks[k]);
        const Float4 smoothed_block = zelvo::simd::load(&envelope[k]);
        zelvo::simd::store(inverse_envelope + k, zelvo::simd::maxOf(floor, smoothed_block));
    }
    for (std::int32_t k = whole; k < num_frames; ++k)
        inverse_envelope[k] = std::max(0.5f * peaks[k], envelope[k]);

    zdsp_fast_reciprocal_fine_inplace(inverse_envelope, num_frames);
}
