/*
 * Replaces two channels in place with their scaled sum and difference, in whole vectors first and
 * then sample by sample.
 */
#include "effects/sum_difference/SumDifferenceProcessor.h"

#include "support/Simd.h"

namespace simd = zelvo::simd;

namespace {

/// Four digits of the square root of a half, on purpose: stored tunings were made with these.
constexpr float kScale = 0.7071f;

template <class Samples>
std::pair<Samples, Samples> sumAndDifference(Samples left, Samples right) {
    // Two passes scale by 2 x 0.7071 x 0.7071, about 0.99998, so the second restores the input
    // almost exactly.
    return {(left + right) * kScale, (left - right) * kScale};
}

} // namespace

SumDifferenceProcessor::SumDifferenceProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : ZelvoPluginProcessor(assets, "SumDifference", 2, 0) {
    if (buildIndex)
        buildParameterIndex();
}

void SumDifferenceProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    if (!isActive() || getTotalNumInputChannels() != 2 || getTotalNumOutputChannels() != 2 ||
        buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer(0);
    float* right = buffer.getWritePointer(1);
    const int frames = buffer.getNumSamples();
    int i = 0;
    // If a vector held 4 samples, 10 frames would make two vectors and leave frames 8 and 9 to the
    // last loop.
    for (; i + simd::kLanes <= frames; i += simd::kLanes) {
        // Both inputs are loaded before either is overwritten.
        const auto [sum, difference] = sumAndDifference(simd::load(left + i), simd::load(right + i));
        simd::store(left + i, sum);
        simd::store(right + i, difference);
    }
    for (; i < frames; ++i)
        std::tie(left[i], right[i]) = sumAndDifference(left[i], right[i]);
}
