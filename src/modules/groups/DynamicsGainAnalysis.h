/// Meters one dynamics processor while it runs, and carries out its group's "bypass" and "mute". Gains and
/// peaks are linear, and those of the last block. Only the history is safe to read from another thread.
#pragma once

#include "modules/groups/DynamicsLightParameters.h"
#include "modules/groups/HistoryRing.h"

#include <span>
#include <vector>

namespace zdsp {

class DynamicsGainAnalysis final : public DynamicsGainListener {
public:
    /// What a meter shows for a block without values.
    static constexpr float kNoValue = -1000.0f;

    /// Receives nothing if the group, which must outlive it, has a listener already.
    explicit DynamicsGainAnalysis(DynamicsLightParameters& group);
    ~DynamicsGainAnalysis() override;

    void processGainBlock(float** channels, int numChannels, int numSamples, const float* gains, int numGains,
                          int before) override;

    /// A value for each channel; none before the first block.
    std::vector<float> getGains() const { return gains_; }
    std::vector<float> getInputPeaks() const { return inputPeaks_; }
    std::vector<float> getOutputPeaks() const { return outputPeaks_; }

    /// Not a number before the first block.
    float getMeanGain() const;
    float getMeanInputPeak() const;
    float getMeanOutputPeak() const;

    /// Channel 0 holds the output's first channel, and channel 1 the gain that it was given.
    HistoryRing& getHistory() { return history_; }

private:
    using Channels = std::span<float* const>;

    void beforeGain(Channels channels, size_t numSamples, std::span<const float> gains);
    void afterGain(Channels channels, size_t numSamples);
    void recordHistory(float* output, size_t numSamples);

    DynamicsLightParameters& group_;
    /// Channel after channel.
    std::vector<float> input_;
    std::vector<float> appliedGains_;
    float lastAppliedGain_ = 1.0f;
    std::vector<float> gains_;
    std::vector<float> inputPeaks_;
    std::vector<float> outputPeaks_;
    HistoryRing history_;
};

} // namespace zdsp
