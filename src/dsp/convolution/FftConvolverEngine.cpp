/*
 * Runs a one-in, one-out overlap-add core with blocks of half the FFT size.
 */
#include "dsp/convolution/FftConvolverEngine.h"

#include <algorithm>

FftConvolverEngine::FftConvolverEngine(int fftSize)
    : core_({ConvolutionCore::Method::overlapAdd, fftSize / 2, 1, 1}, {}) {}

void FftConvolverEngine::loadFilter(const float* taps, int length) {
    const ConvolutionCore::Path path{0, 0, {taps, static_cast<std::size_t>(std::max(length, 0))}};
    // The new spectra are built aside; after the exchange this core holds the old filters and
    // frees them on return.
    ConvolutionCore prepared(core_.layout(), {&path, 1});
    core_.exchangeFilters(prepared, ConvolutionCore::PastInput::forget);
    active_ = true;
}

void FftConvolverEngine::process(float* samples, int numSamples) {
    if (active_)
        core_.process({&samples, 1}, {&samples, 1}, numSamples, {});
}
