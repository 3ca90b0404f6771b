/// A parametric equaliser: cascades in series. After a design, the next block runs twice, as it was and
/// from rest with the new coefficients, and crosses from the first result to the second. Filters whose peak
/// gains multiply beyond `zdsp::k_max_series_gain` play flat together, until a design fits.
#pragma once

#include "dsp/biquad/BiquadsCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <span>
#include <vector>

class FiltersContainer : public PluginParameters::ParamGroup {
public:
    class Owner {
    public:
        /// A cascade was designed, enabled or disabled.
        virtual void updateLatency() = 0;

    protected:
        ~Owner() = default;
    };

    enum ParamIndex { kBypass };

    /// Everything that decides the filters, apart from the rate and the drive.
    struct Settings {
        bool bypass = false;
        std::vector<BiquadsCascade::Settings> cascades;

        bool operator==(const Settings&) const = default;
    };

    /// `owner` may be null.
    explicit FiltersContainer(Owner* owner);

    /// A cascade of up to order 8. Add them all before the parameters are declared.
    BiquadsCascade& addCascade();
    int getNumCascades() const { return static_cast<int>(cascades_.size()); }
    BiquadsCascade& getCascade(int index) const { return *cascades_[static_cast<size_t>(index)]; }

    Settings getSettings() const;
    /// From a container with as many cascades.
    void setSettings(const Settings& settings);

    void prepare(float sampleRate, int blockSize, int channelCount);
    void releaseResources() {}
    void reset();
    void setDrive(float drive);

    /// In place, for any length; a crossfade lasts at most the prepared one. Channels beyond those
    /// prepared pass untouched.
    void process(float* const* channels, int channelCount, int sampleCount);
    /// Switches to the new coefficients without a crossfade, and clears the states.
    void commitCoefficients();

    /// Whether the active sections of all cascades together are within the series bound, and so play.
    bool isWithinBound() const;

    /// Of all cascades together, in radians.
    float getPhaseResponse(float frequencyHz) const;

    // For the filters.
    void markPending() { pending_ = true; }
    void coefficientsChanged();

    void declareParams() override;

private:
    void allocateWorkBuffers(int channelCount, int length);
    void runCascades(std::span<float* const> channels, int start, int length);
    void crossfadeToPending(std::span<float* const> channels, int length);

    Owner* listener_;
    std::vector<std::unique_ptr<BiquadsCascade>> cascades_;
    juce::AudioBuffer<float> work_;
    bool pending_ = false;
    bool bypass_ = false;
};
