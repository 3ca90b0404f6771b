/// The FFT convolution of one channel with one response, half an FFT late. The owner keeps calls apart.
#pragma once

#include "dsp/convolution/ConvolutionCore.h"

class FftConvolverEngine {
public:
    explicit FftConvolverEngine(int fftSize);

    /// The response takes over at the next block boundary and knows nothing of earlier input.
    void loadFilter(const float* taps, int length);

    /// Filters in place. Does nothing before the first load.
    void process(float* samples, int numSamples);

    /// Forgets all audio and keeps the response.
    void reset() { core_.reset(); }

    /// Also the latency, in samples.
    int getBlockSize() const { return core_.layout().blockSize; }

private:
    ConvolutionCore core_;
    bool active_ = false;
};
