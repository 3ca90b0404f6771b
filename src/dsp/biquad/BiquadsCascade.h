/// One parametric filter of order / 2 sections in series. The Butterworth and Bessel types make one filter
/// of that order and wait to be committed; every other type repeats one section and acts at once.
#pragma once

#include "dsp/biquad/GPBiquad.h"

#include <memory>
#include <span>
#include <vector>

namespace zelvo {
class SectionChain;
}

class BiquadsCascade : public FilterControlsInterface {
public:
    /// The parameters, and the coefficients that the `AsSet` types keep from an earlier design.
    struct Settings {
        FilterControls controls;
        std::vector<zelvo::SectionCoefficients> sections;

        /// Whether both give the same filter once designed.
        bool operator==(const Settings& other) const;
    };

    /// Without an owner, every design is committed at once.
    BiquadsCascade(FiltersContainer* owner, int sectionCount);

    void prepare(float sampleRate, int blockSize, int channelCount);
    Settings getSettings() const;
    /// From a cascade with as many sections. Its coefficients stay until the next design.
    void setSettings(const Settings& settings);
    void design();
    void commitCoefficients();
    void clearStates();
    /// Redesigns only with "driveEnable": a design makes the container restart every filter.
    void setDrive(float drive);
    /// Switches to the type `AsSet`, and extends the active sections to this one.
    void setSectionCoefficients(int index, float a1, float a2, float b0, float b1, float b2);

    /// In place, for any length. Channels beyond those prepared pass untouched.
    void process(float* const* channels, int channelCount, int sampleCount);
    /// Adds the sections that `process` would run.
    void addSectionsTo(zelvo::SectionChain& chain);

    std::complex<double> getComplexResponse(double frequencyHz) const;
    /// The product of the peak gains of the enabled active sections.
    double getActivePeakGainProduct() const;
    int getNumActiveSections() const { return numActive_; }
    const GPBiquad& getSection(int index) const { return *sections_[static_cast<size_t>(index)]; }

    void paramChanged(int index, ChangeSource source) override;
    void endParamsUpdate() override;

private:
    std::span<const std::unique_ptr<GPBiquad>> activeSections() const;
    void designSection(GPBiquad& section, int index) const;
    void shareControls();
    void applyOrder();
    void enableSections();

    FiltersContainer* container_;
    std::vector<std::unique_ptr<GPBiquad>> sections_;
    int numActive_;
    /// 0 until prepared.
    float sampleRate_ = 0.0f;
    int channelCount_ = 0;
};
