#include "modules/groups/DynamicsGainAnalysis.h"

#include "modules/base/Processor.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zdsp {
namespace {

constexpr int kHistoryChannels = 2;
constexpr int kHistoryFrames = 8 * Processor::kSliceFrames;

float mean(const std::vector<float>& values) {
    return std::accumulate(values.begin(), values.end(), 0.0f) / static_cast<float>(values.size());
}

void measurePeaks(std::span<float* const> channels, size_t numSamples, std::vector<float>& peaks) {
    peaks.clear();
    for (const float* channel : channels)
        peaks.push_back(numSamples > 0 ? zdsp_vec_max_abs(channel, static_cast<std::int32_t>(numSamples))
                                       : DynamicsGainAnalysis::kNoValue);
}

} // namespace

DynamicsGainAnalysis::DynamicsGainAnalysis(DynamicsLightParameters& group)
    : group_(group), history_(kHistoryChannels, kHistoryFrames) {
    input_.reserve(size_t{Processor::kNumChannels} * Processor::kSliceFrames);
    appliedGains_.reserve(Processor::kSliceFrames);
    for (std::vector<float>* meter : {&gains_, &inputPeaks_, &outputPeaks_})
        meter->reserve(Processor::kNumChannels);
    group_.addGainListener(this);
}

DynamicsGainAnalysis::~DynamicsGainAnalysis() {
    group_.removeGainListener(this);
}

void DynamicsGainAnalysis::processGainBlock(float** channels, int numChannels, int numSamples,
                                            const float* gains, int numGains, int before) {
    const Channels block(channels, static_cast<size_t>(numChannels));
    if (before != 0)
        beforeGain(block, static_cast<size_t>(numSamples), {gains, static_cast<size_t>(numGains)});
    else
        afterGain(block, static_cast<size_t>(numSamples));
}

void DynamicsGainAnalysis::beforeGain(Channels channels, size_t numSamples, std::span<const float> gains) {
    gains_.assign(channels.size(), gains.empty() ? kNoValue : std::ranges::max(gains));
    measurePeaks(channels, numSamples, inputPeaks_);
    input_.clear();
    for (const float* channel : channels)
        input_.insert(input_.end(), channel, channel + numSamples);
}

void DynamicsGainAnalysis::afterGain(Channels channels, size_t numSamples) {
    measurePeaks(channels, numSamples, outputPeaks_);
    if (!channels.empty() && input_.size() == channels.size() * numSamples) {
        recordHistory(channels.front(), numSamples);
        if (group_.isBypassed())
            for (size_t channel = 0; channel < channels.size(); ++channel)
                std::copy_n(input_.data() + channel * numSamples, numSamples, channels[channel]);
    }
    if (group_.isMuted())
        for (float* channel : channels)
            std::fill_n(channel, numSamples, 0.0f);
}

void DynamicsGainAnalysis::recordHistory(float* output, size_t numSamples) {
    if (numSamples == 0)
        return;
    appliedGains_.resize(numSamples);
    for (size_t i = 0; i < numSamples; ++i) {
        // A silent sample does not show its gain, so the previous one stands in.
        const float gain = output[i] / input_[i];
        appliedGains_[i] = lastAppliedGain_ = std::isfinite(gain) ? gain : lastAppliedGain_;
    }
    float* const traces[kHistoryChannels] = {output, appliedGains_.data()};
    writeBlockToRing(history_, {traces, kHistoryChannels, static_cast<int>(numSamples)}, false);
}

float DynamicsGainAnalysis::getMeanGain() const {
    return mean(gains_);
}

float DynamicsGainAnalysis::getMeanInputPeak() const {
    return mean(inputPeaks_);
}

float DynamicsGainAnalysis::getMeanOutputPeak() const {
    return mean(outputPeaks_);
}

} // namespace zdsp
