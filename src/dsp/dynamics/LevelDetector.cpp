/*
 * Reduces each tick of audio to one dB value, written at the tick's last sample. Peak mode looks
 * at each tick by itself, while RMS mode carries a mean square from tick to tick and across
 * blocks. In both, a tick is read in full before its result is stored, and later ticks lie beyond
 * it, which lets the output share memory with a channel.
 */
#include "dsp/dynamics/LevelDetector.h"

#include "dsp/envelope/Ballistics.h"
#include "support/Simd.h"
#include "zdsp/core/fast_math.h"

#include <algorithm>

namespace zelvo {
namespace {

using simd::Float4;

float largestMagnitude(std::span<const float* const> channels, int start, int count) {
    Float4 peaks(0.0f);
    for (const float* channel : channels)
        for (int i = start; i < start + count; i += simd::kLanes)
            peaks = xsimd::max(peaks, xsimd::abs(simd::load(channel + i)));
    // Reversal pairs lane 0 with 3 and lane 1 with 2, so the first two lanes then cover all four.
    const Float4 pairs = xsimd::max(peaks, simd::reverse(peaks));
    return std::max(simd::lane<0>(pairs), simd::lane<1>(pairs));
}

float largestEnergy(std::span<const float* const> channels, int start, int count) {
    float energy = 0.0f;
    for (const float* channel : channels)
        energy = std::max(energy, simd::dot(channel + start, channel + start, count));
    return energy;
}

} // namespace

void LevelDetector::configure(const DynamicsSettings& settings, const SideChain& sideChain) {
    sideChain_ = sideChain;
    rmsMode_ = settings.rmsMode;
    // The mean square moves once a tick, so its coefficient comes from the tick rate and not the
    // sample rate.
    averaging_ = onePoleCoefficient(settings.rmsAveragingTimeMs, sideChain.tickRate());
}

void LevelDetector::analyse(std::span<const float* const> channels, float* levelsDb) {
    const int size = sideChain_.tickSize;
    if (!rmsMode_) {
        sideChain_.forEachTick([&](int end) {
            const float peak = largestMagnitude(channels, end + 1 - size, size);
            levelsDb[end] = zdsp::k_db_per_log2_gain * zdsp_fast_log2_fine(peak);
        });
        return;
    }
    const float perSample = 1.0f / static_cast<float>(size);
    sideChain_.forEachTick([&](int end) {
        const float power = largestEnergy(channels, end + 1 - size, size) * perSample;
        meanSquare_ = (1.0f - averaging_) * meanSquare_ + averaging_ * power;
        levelsDb[end] = zdsp::k_db_per_log2_power * zdsp_fast_log2_fine(meanSquare_);
    });
}

} // namespace zelvo
