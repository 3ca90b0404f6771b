/*
 * Convolves a block in place with the early filters and adds the late response on top. The slow
 * transform happens when a `Filters` object is built; `load` then only swaps the finished filters
 * in, and `process` uses whatever is loaded at that moment.
 */
#include "effects/sfx/SFXRenderer.h"

SFXRenderer::Filters::Filters(const SFXCoefficientSet& set) {
    early.loadFilters(set.getEarlyMatrix(), false);
    if (set.hasLateFilters())
        late.loadFilters(set.getLateMatrix(), false);
}

void SFXRenderer::prepare(int maxBlockLength) {
    // Reserves the longest block, so that `process` can resize within it without allocating.
    lateInput_.setSize(1, maxBlockLength);
    filters_.early.unload();
    filters_.late.unload();
}

void SFXRenderer::load(Filters& filters) {
    filters_.early.swapFilters(filters.early);
    filters_.late.unload();
    filters_.late.swapFilters(filters.late);
    reset();
}

void SFXRenderer::reset() {
    filters_.early.reset();
    filters_.late.reset();
}

void SFXRenderer::process(juce::AudioBuffer<float>& buffer, int numInputs,
                          const juce::AudioBuffer<float>& dry) {
    const int numSamples = buffer.getNumSamples();
    // The sum has to be taken first, because the dry copy and the early filters overwrite the
    // input channels below.
    if (filters_.late.isLoaded()) {
        lateInput_.setSize(1, numSamples, false, false, true);
        lateInput_.copyFrom(0, 0, buffer, 0, 0, numSamples);
        for (int channel = 1; channel < numInputs; ++channel)
            lateInput_.addFrom(0, 0, buffer, channel, 0, numSamples);
    }
    if (!hasEarlyFilters())
        for (int channel = 0; channel < kNumOutputs; ++channel)
            buffer.copyFrom(channel, 0, dry.getReadPointer(channel), numSamples);

    float* const* channels = buffer.getArrayOfWritePointers();
    filters_.early.process(channels, numSamples, numInputs, channels, kNumOutputs, false);
    filters_.late.process(lateInput_.getArrayOfWritePointers(), numSamples, 1, channels, kNumOutputs, true);
}
