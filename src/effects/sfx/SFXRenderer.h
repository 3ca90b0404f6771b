/// Renders up to eight channels as stereo: an early response from every input, and a late one from their
/// sum. The late one runs in blocks twice as long, so it begins 1024 samples after the early one.
#pragma once

#include "effects/sfx/SFXProject.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SFXRenderer {
public:
    static constexpr int kMaxInputs = 8;
    static constexpr int kNumOutputs = 2;
    static constexpr int kLatency = 1024;

    /// The transformed filters of one coefficient set. Making them is the slow part of a load.
    struct Filters {
        Filters() = default;
        explicit Filters(const SFXCoefficientSet& set);

        MimoFftConvolver early{2 * kLatency, kMaxInputs, kNumOutputs};
        MimoFftConvolver late{4 * kLatency, 1, kNumOutputs};
    };

    /// Also unloads, since filters are made for one sample rate.
    void prepare(int maxBlockLength);
    /// Starts from silence and allocates nothing. `filters` is left holding what is to be freed.
    void load(Filters& filters);
    bool isLoaded() const { return hasEarlyFilters() || filters_.late.isLoaded(); }
    bool hasEarlyFilters() const { return filters_.early.isLoaded(); }
    void reset();

    /// From the first `numInputs` channels into the first two. Without early filters, the late response is
    /// added to the first two channels of `dry`, which is not read otherwise.
    void process(juce::AudioBuffer<float>& buffer, int numInputs, const juce::AudioBuffer<float>& dry);

private:
    Filters filters_;
    juce::AudioBuffer<float> lateInput_;
};
