/// Dynamics for a signal split into bands, where band b owns the channels from b x channelsPerBand on.
/// Through a coupling matrix, the level of one band can drive the gain of another.
#pragma once

#include "dsp/dynamics/Dynamics.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

class MultiBandDynamics : public PluginParameters::ParamGroup {
public:
    enum ParamIndex { kBypass };
    enum GroupIndex { kMixFac, kSyncEdit, kFirstBand };

    /// `owner` may be null.
    MultiBandDynamics(DynamicsOwner* owner, int numBands, int sideChainBlockSize);

    /// Only resets when nothing differs from the last time.
    void prepare(float sampleRate, int blockSize, int channelsPerBand);
    void releaseResources();
    void reset();

    /// Ignores a size that is no multiple of 4 or does not divide the block.
    void setSideChainBlockSize(int size);
    /// The bands need only the first flag: the caller picks the path.
    void setProcessingFlags(bool chained, bool analyse);
    void setDrive(float drive);

    /// That of the slowest band; the others are not aligned with it.
    int getLatency() const;
    int getSideChainBlockSize() const { return sideChain_.tickSize; }
    int getNumBands() const { return static_cast<int>(bands_.size()); }
    int getNumChannels() const { return getNumBands() * channelsPerBand_; }
    Dynamics& getBand(int index) const { return *bands_[static_cast<size_t>(index)]; }
    /// After a chained path: the band's gains in dB, at the tick ends.
    const float* getGainCurve(int band) const { return gains_.getReadPointer(band); }

    /// False when bypassed, unprepared, or prepared for another length. The paths then change nothing.
    bool processes(int numSamples) const;

    /// Applies the gains to the audio. The side chain has the same layout, and is overwritten.
    void processWithSideChain(float* const* channels, float* const* sideChannels, int numSamples);
    /// Starts a chain: each band's first channel becomes its levels in dB, delayed and with the gains added.
    void processBands(float* const* channels, int numSamples);
    /// Continues a chain, on the levels that the stage before left.
    void processLinkedBands(float* const* channels, int numSamples);

    void declareParams() override;

private:
    static constexpr int kSyncEditCount = 128;

    void allocateBuffers();
    float* const* channelsOf(int band, float* const* channels) const;
    void analyseLevels(float* const* channels);
    float* computeGains(int band, float* const* levelChannels);

    std::vector<std::unique_ptr<Dynamics>> bands_;
    zelvo::SideChain sideChain_;
    int channelsPerBand_ = 0;
    bool prepared_ = false;
    bool bypass_ = false;

    /// Row i says how much each other band's level counts for band i: 1 fully, less down to 20 dB lower.
    std::vector<std::vector<float>> coupling_;
    std::vector<float*> couplingRows_;
    /// The state of an editor, only stored.
    std::array<bool, kSyncEditCount> syncEdit_{};

    juce::AudioBuffer<float> gains_;
    std::vector<float> linkedLevels_;
};
