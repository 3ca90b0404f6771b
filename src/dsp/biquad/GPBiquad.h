/// A general-purpose second-order section: its design, and a state for each channel.
/// Designs write the pending coefficients; a `SectionChain` runs the active ones.
#pragma once

#include "dsp/biquad/FilterControlsInterface.h"
#include "dsp/biquad/SectionDesign.h"

#include <array>
#include <vector>

class FiltersContainer;

class GPBiquad : public FilterControlsInterface {
public:
    /// The two delay elements of the transposed direct form II.
    using State = std::array<float, 2>;

    /// With an owner, designs wait for it to commit them; without one they are active at once.
    explicit GPBiquad(FiltersContainer* owner = nullptr);

    /// Keeps the state if the channel count stays.
    void prepare(float sampleRate, int blockSize, int channelCount);
    void clearState();

    // These two only store; the caller redesigns.
    void setControls(const FilterControls& controls) { controls_ = controls; }
    void setDrive(float drive) { drive_ = drive; }
    void setEnabled(bool enabled) { controls_.enabled = enabled; }

    void design();
    // Section `index` of a filter of `count` sections; these stay pending, and tell nobody.
    void designButterworthLowPass(float sampleRate, float fcHz, int index, int count);
    void designButterworthHighPass(float sampleRate, float fcHz, int index, int count);
    void designBesselLowPass(float sampleRate, float fcHz, int index, int count);

    /// Enables the section with these coefficients, which later designs leave alone.
    void setCoefficients(const zelvo::SectionCoefficients& coefficients);
    void setPendingCoefficients(const zelvo::SectionCoefficients& coefficients) { pending_ = coefficients; }
    void commitCoefficients() {
        active_ = pending_;
        activePeakGain_ = active_.peakGain();
    }

    /// Of the pending coefficients; 1 while disabled.
    std::complex<double> getComplexResponse(double frequencyHz) const;
    const zelvo::SectionCoefficients& getPendingCoefficients() const { return pending_; }
    const zelvo::SectionCoefficients& getActiveCoefficients() const { return active_; }
    /// Of the active coefficients, over all frequencies.
    double getActivePeakGain() const { return activePeakGain_; }
    int getChannelCount() const { return static_cast<int>(states_.size()); }
    State& getState(int channel) { return states_[static_cast<size_t>(channel)]; }

    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override { design(); }

private:
    float drivenGainDb() const;
    zelvo::SectionCoefficients designedCoefficients() const;

    FiltersContainer* container_;
    float sampleRate_ = 44100.0f;
    float drive_ = 1.0f;
    zelvo::SectionCoefficients pending_;
    zelvo::SectionCoefficients active_;
    double activePeakGain_ = 1.0;
    std::vector<State> states_;
};
