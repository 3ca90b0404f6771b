/// The filter of one channel: FIR taps, and optionally parallel second-order sections that continue the
/// response after the last tap. Short filters run in the time domain without delay, longer ones through an
/// FFT engine. Only construction allocates, so a convolver can be built aside and moved in.
#pragma once

#include "dsp/convolution/FftConvolverEngine.h"
#include "zdsp/core/delay.h"
#include "zdsp/core/fir.h"

#include <memory>
#include <vector>

class FftConvolver {
public:
    /// A section is four floats a1, a2, b0, b1 for (b0 + b1 z^-1) / (1 + a1 z^-1 + a2 z^-2).
    /// Both arrays are copied. Negative counts are taken as 0.
    FftConvolver(const float* taps, const float* sections, int numTaps, int numSections);

    /// Filters any number of samples in place, with or without an engine.
    void process(float* samples, int numSamples);
    /// The same for a convolver that is known to have no engine.
    void processDirect(float* samples, int numSamples);

    /// Forgets all audio.
    void reset();

    bool hasEngine() const { return engine_ != nullptr; }
    /// The delay of the whole response in samples: half the FFT size.
    int getLatency() const { return engine_ ? engine_->getBlockSize() : 0; }
    /// 0 without an engine.
    int getFftSize() const { return 2 * getLatency(); }

private:
    void processWithSections(float* samples, int numSamples);

    std::unique_ptr<FftConvolverEngine> engine_;
    /// Runs the sections, and without an engine also the taps. It points into the four arrays below.
    zdsp_fir fir_{};
    std::vector<float> reversedTaps_;
    std::vector<float> history_;
    std::vector<float> sectionCoefficients_;
    std::vector<float> sectionStates_;
    /// With an engine, holds the sections' input back until the last tap has sounded.
    zdsp_delay* sectionDelay_ = nullptr;
    std::vector<std::int8_t> sectionDelayMemory_;
};
