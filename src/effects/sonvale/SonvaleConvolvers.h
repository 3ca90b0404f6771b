/// The convolvers that run one filter on one stream, one a channel. Making them is slow but reads nothing
/// that changes, so it can be done on any thread without the engine lock.
#pragma once

#include "dsp/convolution/FftConvolver.h"
#include "effects/sonvale/QuavFilter.h"

#include <vector>

struct SonvaleConvolvers {
    /// All that the result depends on.
    struct Recipe {
        QuavFilter::Ptr filter;
        bool preferMinimumPhase = true;
        int sampleRate = 0;
        int numInputChannels = 0;

        bool operator==(const Recipe&) const = default;
    };

    /// The recipe must have a filter. That of a one-channel file serves every input.
    explicit SonvaleConvolvers(Recipe from);

    Recipe recipe;
    std::vector<FftConvolver> channels;
    /// A channel has no block for the rate. Only those before it have a convolver, and the latency is 0.
    bool buildFailed = false;
    /// The phase that the last channel was given.
    bool minimumPhase;
    /// The mean over the file's channels, in samples.
    int latency = 0;
};
