/// Joins chained dynamics stages into one gain stage. The stages only compute gains; this aligns them in
/// time, adds them in dB and applies the sum once, to the bands delayed by the latency of the whole chain.
#pragma once

#include "dsp/dynamics/DelayBank.h"
#include "dsp/dynamics/GainInterpolator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class MultiBandDynamics;

/// What the chain needs of a stage.
class ChainStage {
public:
    virtual MultiBandDynamics& getDynamics() = 0;
    virtual int getStageLatency() const = 0;
    /// Whether it processes a block of this length, and so has gains for it.
    virtual bool computesGains(int numSamples) const = 0;

protected:
    ~ChainStage() = default;
};

class ChainBuffer {
public:
    /// In chain order, before `prepare`. The last stage decides the side-chain block size and gain filter.
    void addStage(ChainStage* stage);

    /// Each stage gets room for 20 ms and 128 samples of latency; more is cut off.
    void prepare(double sampleRate, int blockSize, int numBands, int channelsPerBand);
    void reset();
    /// To be called whenever the latency of a stage changes.
    void updateDelayCompensation();
    int getLatency() const { return totalLatency_; }

    /// Whether a stage before this one turns such a block into levels.
    bool providesLevelsTo(const ChainStage& stage, int numSamples) const;

    /// Call once the stages have processed a copy of the block. A block of another length than the
    /// prepared one, or with too few channels, passes unchanged.
    void process(juce::AudioBuffer<float>& bands);

private:
    struct Link {
        ChainStage* stage;
        /// By the latency of the stages after it.
        zelvo::DelayBank gainDelay;
    };

    void sumGains(int band);

    std::vector<Link> links_;
    zelvo::SideChain sideChain_;
    int channelsPerBand_ = 0;
    int totalLatency_ = 0;
    bool gainFilterOn_ = false;

    zelvo::DelayBank audioDelay_;
    /// One a band.
    std::vector<zelvo::GainInterpolator> interpolators_;
    std::vector<float> stageGains_;
    std::vector<float> gains_;
};
