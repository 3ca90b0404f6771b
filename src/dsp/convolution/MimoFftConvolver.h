/// Convolves a group of inputs with a matrix of FIR filters and sums the results for each output, half an
/// FFT late. The owner keeps calls apart. To load without holding up audio, load a second convolver of the
/// same sizes aside and then call `swapFilters`.
#pragma once

#include "dsp/convolution/ConvolutionCore.h"

#include <vector>

/// Impulse responses by [input][output], or by [output][input] when output-major. The first inner list sets
/// the width; a response that is empty or missing is a path without a filter.
using MimoFilterMatrix = std::vector<std::vector<std::vector<float>>>;

class MimoFftConvolver {
public:
    MimoFftConvolver(int fftSize, int maxInputs, int maxOutputs);

    /// The new filters take over at the next block boundary and know nothing of earlier input. Paths beyond
    /// the channel maxima are ignored, and a matrix without any taps changes nothing.
    void loadFilters(const MimoFilterMatrix& filters, bool outputMajor);

    /// Takes over the filters of a loaded convolver as if they were loaded here, without allocating.
    /// `prepared` is left unloaded, holding what is to be freed.
    void swapFilters(MimoFftConvolver& prepared) noexcept;

    /// Trades filters, or the lack of them, with a convolver of the same sizes. On both sides it acts like a
    /// load, and allocates nothing.
    void exchangeFilters(MimoFftConvolver& other) noexcept;

    /// Lets audio pass untouched until the next load.
    void unload() { loaded_ = false; }

    /// Null `outputs` means in place, and 0 `numOutputs` as many as there are inputs.
    void process(float* const* inputs, int numSamples, int numInputs, float* const* outputs, int numOutputs,
                 bool accumulate);

    /// Forgets all audio and keeps the filters.
    void reset() { core_.reset(); }

    bool isLoaded() const { return loaded_; }
    /// Also the latency, in samples.
    int getBlockSize() const { return core_.layout().blockSize; }
    int getMaxInputs() const { return core_.layout().maxInputs; }
    int getMaxOutputs() const { return core_.layout().maxOutputs; }

private:
    void adopt(ConvolutionCore& prepared) noexcept;

    ConvolutionCore core_;
    bool loaded_ = false;
};
