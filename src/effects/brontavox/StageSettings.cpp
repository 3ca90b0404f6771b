/*
 * Tells a stage its channels, rate and block size before preparing it, and describes a filter to a
 * cascade through its parameters.
 */
#include "effects/brontavox/StageSettings.h"

namespace zelvo {

void StageClock::prepare(ZelvoPluginProcessor& stage, int numInputs, int numOutputs) const {
    // Must come first: a stage may read its channel count during `prepareToPlay`, as
    // `BrontaEQProcessor` does to size its convolver.
    stage.setPlayConfigDetails(numInputs, numOutputs, sampleRate, blockSize);
    stage.prepareToPlay(sampleRate, blockSize);
}

void setButterworth(FilterControlsInterface& cascade, FilterType type, float cornerHz, int order) {
    setPlainValue(*cascade.checkedParam(FilterControlsInterface::kFcHz), cornerHz);
    setPlainValue(*cascade.checkedParam(FilterControlsInterface::kQ), 0.74f);
    setPlainValue(*cascade.checkedParam(FilterControlsInterface::kGainDb), 0.0f);
    setPlainValue(*cascade.checkedParam(FilterControlsInterface::kType), static_cast<float>(type));
    setPlainValue(*cascade.checkedParam(FilterControlsInterface::kOrder), static_cast<float>(order));
}

} // namespace zelvo
