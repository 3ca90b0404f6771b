/*
 * Makes one convolver for each channel from the filter's coefficient blocks and averages their
 * delays.
 */
#include "effects/sonvale/SonvaleConvolvers.h"

#include "zdsp/core/claimed_latency.h"

#include <algorithm>

SonvaleConvolvers::SonvaleConvolvers(Recipe from)
    : recipe(std::move(from)), minimumPhase(recipe.preferMinimumPhase) {
    const int numInFile = recipe.filter->getChannelCount();
    // A one-channel file on a stereo stream gives two convolvers, both from file channel 0. With
    // no channels in the file the loop never runs.
    const int numChannels = numInFile == 1 ? std::max(recipe.numInputChannels, 1) : numInFile;
    channels.reserve(static_cast<size_t>(numChannels));

    juce::int64 totalLatency = 0;
    for (int channel = 0; channel < numChannels; ++channel) {
        // The lookup can change this flag, so each channel starts again from the recipe's
        // preference.
        minimumPhase = recipe.preferMinimumPhase;
        const auto* block =
            recipe.filter->findCoefficients(channel % numInFile, recipe.sampleRate, minimumPhase);
        if (block == nullptr) {
            buildFailed = true;
            return;
        }
        channels.emplace_back(block->taps.data(), block->sections.data(),
                              static_cast<int>(block->taps.size()), block->getNumSections());
        totalLatency +=
            zdsp::usable_latency(block->latencySamples) + juce::int64{channels.back().getLatency()};
    }
    if (numChannels > 0)
        latency = static_cast<int>(totalLatency / numChannels);
}
