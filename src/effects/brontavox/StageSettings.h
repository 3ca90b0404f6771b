/// How a composite effect sets its stages up. For control calls, once the parameter index is built.
#pragma once

#include "dsp/biquad/FilterControlsInterface.h"
#include "framework/ZelvoPluginProcessor.h"

namespace zelvo {

/// The stream that a stage is prepared for.
struct StageClock {
    double sampleRate;
    int blockSize;

    void prepare(ZelvoPluginProcessor& stage, int numInputs, int numOutputs) const;
};

/// Makes a cascade a Butterworth filter, without enabling it.
void setButterworth(FilterControlsInterface& cascade, FilterType type, float cornerHz, int order);

} // namespace zelvo
