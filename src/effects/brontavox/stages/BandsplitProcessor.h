/// Splits audio into bands with the parallel FIR filters of a filter-bank asset, one convolution block late.
/// Band slot b of source channel c is buffer channel b x (channels a band) + c, and slot 0 carries the file's
/// last channel. With as many inputs as outputs, every slot is filtered in place instead.
#pragma once

#include "dsp/convolution/PartitionedConvolver.h"
#include "dsp/filterbank/FilterBankFile.h"
#include "effects/brontavox/stages/DelayChangeListener.h"
#include "framework/ZelvoPluginProcessor.h"

#include <memory>
#include <vector>

class BandsplitProcessor final : public ZelvoPluginProcessor {
public:
    enum ParamIndex { kLocalEnabled, kSelectedFilterName, kSelectedFilterPath, kLinearPhaseMode };

    /// Whatever goes wrong, the filters that were playing play on until the next prepare.
    enum class Status {
        ok = 0,
        noBank = 1,
        malformed = kFilterBankMalformed,
        notParallelFir = 6,
        wrongChannelCount = 7,
        noFiltersForRate = 8,
        unusableFilter = 9,
        noPhaseToChoose = 10
    };

    class BandParameters final : public PluginParameters::ParamGroup {
    public:
        enum ParamIndex { kMute, kSolo };

        explicit BandParameters(BandsplitProcessor& owner) : ParamGroup("filterbankBand"), splitter_(owner) {}

        void declareParams() override;
        void paramChanged(int /*index*/, ChangeSource) override { splitter_.updateBandSilence(); }

        bool mute = false;
        /// Overrides every band's `mute`.
        bool solo = false;

    private:
        BandsplitProcessor& splitter_;
    };

    /// No bank is built in, so the name of the default one has no effect.
    BandsplitProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex, int bandCount,
                       const juce::String& defaultBankName = {});
    static juce::String getBuiltInFilterBank(const juce::String& /*name*/) { return {}; }

    /// Not owned.
    DelayChangeListener* delayChangeListener = nullptr;

    /// Acts the next time that filters are loaded.
    void setConvolutionBlockSize(int size) { convolutionBlockSize_ = size; }
    /// In Hz, for a channel of the file; -1 without a filter.
    float getBandLowCutoff(int band) const;
    Status getStatus() const { return status_; }
    juce::String getPhaseText() const;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override { sampleRate_ = 0; }
    void reset() override;
    /// Writes no band while inactive or without filters.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void declareParams() override;
    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override;
    void activeStateChanged() override { updateLatency(); }
    Preload planPreload(const PresetPreview& preview) override;

private:
    /// Everything that decides what loading a bank leads to.
    struct Request {
        juce::String path;
        bool linearPhase = true;
        int sampleRate = 0;
        int convolutionBlockSize = 0;
        size_t numConvolvers = 0;

        bool operator==(const Request&) const = default;
    };

    int getNumBands() const { return static_cast<int>(bands_.size()); }
    Request currentRequest() const;
    void makeConvolvers(size_t count);

    void loadFilterBank();
    void readFilterBank();
    void adoptFilterBank(BandsplitProcessor& standIn);
    void forgetFilterBank();
    bool holdsSuitableBank() const;

    bool syncPhaseMode();
    void applyFilters();
    Status loadConvolvers();

    void updateLatency();
    void updateBandSilence();

    std::vector<std::unique_ptr<BandParameters>> bands_;
    std::vector<bool> silenced_;
    juce::String selectedFilterPath_;
    bool linearPhaseMode_ = true;
    /// Kept for the tuning tools.
    juce::String selectedFilterName_;

    FilterBankFile bank_;
    Status status_ = Status::noBank;
    FilterPhaseType phaseType_ = FilterPhaseType::LinearPhase;
    /// The last one whose asset was found.
    Request loadedRequest_;
    /// A second splitter that has already taken the preset that is being applied.
    std::weak_ptr<BandsplitProcessor> standIn_;

    /// 0 while unprepared.
    int sampleRate_ = 0;
    int blockSize_ = 0;
    int convolutionBlockSize_ = 1024;
    /// One for each channel of a band, with a filter for every band.
    std::vector<PartitionedConvolver> convolvers_;
    std::vector<float*> bandChannels_;
};
