/// The graphic equalizer: a low shelf, peaking bands and a high shelf in series, on the first two channels.
/// Gains are in dB, and are set one by one or from the presets under "Equalizer/". They glide at 60 dB a
/// second, and back to 0 dB before an inactive equalizer stops filtering.
#pragma once

#include "framework/ZelvoPluginProcessor.h"
#include "zdsp/core/biquad_cascade.h"

#include <array>

/// b0, b1, b2, -a1, -a2, as the DSP core's cascade takes them.
using EqualizerBandCoefficients = std::array<float, zdsp::k_biquad_coefficients>;
using EqualizerBandState = std::array<float, zdsp::k_biquad_states>;

class EqualizerProcessor : public ZelvoPluginProcessor {
public:
    enum Parameter {
        kIsEnabled,
        kNormalizeGain,
        kNumBands,
        kNumOctaves,
        kLowestFrequency,
        kLoadedPresetIndex
    };
    enum Group { kBandGains, kBandFrequencies };

    static constexpr int kMaxBands = 20;

    explicit EqualizerProcessor(IZelvoPluginProcessorAssets* assets);

    static juce::String getTypeName() { return "Equalizer"; }

    int getNumberOfBands() const { return numBands_; }

    int getNumberOfPresets() const { return listPresets().size(); }
    /// The item's name without folder and extension; empty outside the list.
    juce::String enumPresets(int index) const;
    /// Takes only the band gains. False, and no change, outside the list or for an item that is not XML.
    /// While audio runs, call it without the engine lock and pass that in: it is taken after the parsing.
    bool loadPreset(int index, const juce::CriticalSection& engineLock = juce::CriticalSection());
    /// -1 when none is loaded, or a gain has been changed since.
    int getLoadedPreset() const { return loadedPresetIndex_; }

    /// Fills `numBands` frequencies, in Hz.
    static void computeBandFrequencies(int lowestHz, int numOctaves, int numBands, float* frequencies);

    // `frequency` is the band's; a shelf has its corner an octave further in.
    static EqualizerBandCoefficients designPeakingFilter(float frequency, float gainDb, int numBands,
                                                         int numOctaves, int sampleRate);
    static EqualizerBandCoefficients designLowShelfFilter(float frequency, float gainDb, int numBands,
                                                          int numOctaves, int sampleRate);
    static EqualizerBandCoefficients designHighShelfFilter(float frequency, float gainDb, int numBands,
                                                           int numOctaves, int sampleRate);

    void declareParams() override;
    void paramChanged(int paramIndex, ChangeSource) override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource) override;
    void endParamsUpdate() override;
    void activeStateChanged() override;
    const juce::String getParameterText(int index) override;
    juce::String getPresetListAsEnum(const juce::String& listName) override;

    void prepareToPlay(double, int) override;
    void releaseResources() override {}
    /// Flattens the bands; the blocks that follow glide from 0 dB to the levels.
    void reset() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;

private:
    using BandValues = std::array<float, kMaxBands>;

    static constexpr int kMaxChannels = 2;
    static constexpr int kDefaultBands = 7;
    static constexpr int kDefaultOctaves = 10;
    /// States and presets carry this many bands, however many are in use.
    static constexpr int kStoredBands = kDefaultBands;

    juce::StringArray listPresets() const;
    void layOutBandsFrom(int firstBand);
    void updateTargetGains();
    bool glideGains(int numSamples);

    float normalizeGains();
    void updateBandFilter(int band, float offsetDb);
    void updateBandFilters();

    bool normalizeGain_ = true;
    int numBands_ = kDefaultBands;
    int numOctaves_ = kDefaultOctaves;
    int lowestFrequencyHz_ = 68;
    int loadedPresetIndex_ = -1;
    BandValues bandGainsDb_{};
    BandValues bandFrequenciesHz_{};

    BandValues targetGainsDb_{};
    BandValues currentGainsDb_{};
    /// The next block designs the bands anew, once for all the changes since the last.
    bool designIsStale_ = true;
    std::array<EqualizerBandCoefficients, kMaxBands> coefficients_{};
    std::array<std::array<EqualizerBandState, kMaxBands>, kMaxChannels> states_{};
};
