/// A short FIR of 2^k + 1 taps, run by fast convolution in blocks of 2^k samples. Only loading allocates.
#pragma once

#include "dsp/convolution/PartitionedConvolver.h"

class FftFirFilter {
public:
    explicit FftFirFilter(int numChannels = 1) : convolver_(numChannels) {}

    /// One response a channel; `filterDelay` is their own delay. Returns 0, or 1 and changes nothing.
    int loadResponse(const float* const* responses, int length, int filterDelay);

    /// In place; passes audio untouched until the first load.
    void process(float* const* channels, int numSamples) { convolver_.process(channels, numSamples); }
    void reset() { convolver_.reset(); }

    /// The block size plus the filter's delay; 0 until the first load.
    int getLatency() const { return convolver_.getLatency(); }

private:
    PartitionedConvolver convolver_;
};
