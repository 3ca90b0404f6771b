#include "dsp/biquad/BiquadsCascade.h"

#include "dsp/biquad/FiltersContainer.h"
#include "dsp/biquad/SectionChain.h"

#include <algorithm>

BiquadsCascade::BiquadsCascade(FiltersContainer* owner, int sectionCount)
    : container_(owner), numActive_(std::clamp(sectionCount, 0, 1)) {
    controls_.numSections = sectionCount;
    for (int i = 0; i < sectionCount; ++i)
        sections_.push_back(std::make_unique<GPBiquad>());
}

std::span<const std::unique_ptr<GPBiquad>> BiquadsCascade::activeSections() const {
    return {sections_.data(), static_cast<size_t>(numActive_)};
}

void BiquadsCascade::prepare(float sampleRate, int blockSize, int channelCount) {
    for (const auto& section : sections_)
        section->prepare(sampleRate, blockSize, channelCount);
    sampleRate_ = sampleRate;
    channelCount_ = std::max(channelCount, 0);
    design();
}

bool BiquadsCascade::Settings::operator==(const Settings& other) const {
    const bool keepsCoefficients =
        controls.type == FilterType::AsSet || controls.type == FilterType::AlsoAsSet;
    return controls == other.controls && (!keepsCoefficients || sections == other.sections);
}

BiquadsCascade::Settings BiquadsCascade::getSettings() const {
    Settings settings{controls_, {}};
    for (const auto& section : sections_)
        settings.sections.push_back(section->getPendingCoefficients());
    return settings;
}

void BiquadsCascade::setSettings(const Settings& settings) {
    controls_ = settings.controls;
    endParamsUpdate();
    for (size_t i = 0; i < sections_.size(); ++i)
        sections_[i]->setPendingCoefficients(settings.sections.at(i));
}

void BiquadsCascade::designSection(GPBiquad& section, int index) const {
    const bool knowsRate = sampleRate_ > 0.0f;
    switch (getType()) {
    case FilterType::ButterworthLowPass:
        if (knowsRate)
            section.designButterworthLowPass(sampleRate_, controls_.fcHz, index, numActive_);
        break;
    case FilterType::ButterworthHighPass:
        if (knowsRate)
            section.designButterworthHighPass(sampleRate_, controls_.fcHz, index, numActive_);
        break;
    case FilterType::BesselLowPass:
        if (knowsRate)
            section.designBesselLowPass(sampleRate_, controls_.fcHz, index, numActive_);
        break;
    case FilterType::AsSet:
    case FilterType::AlsoAsSet:
        break;
    default:
        section.design();
    }
}

void BiquadsCascade::design() {
    int index = 0;
    for (const auto& section : activeSections())
        designSection(*section, index++);
    if (container_ == nullptr) {
        commitCoefficients();
        return;
    }
    container_->markPending();
    container_->coefficientsChanged();
}

void BiquadsCascade::commitCoefficients() {
    for (const auto& section : activeSections())
        section->commitCoefficients();
}

void BiquadsCascade::clearStates() {
    for (const auto& section : sections_)
        section->clearState();
}

void BiquadsCascade::setDrive(float drive) {
    for (const auto& section : sections_)
        section->setDrive(drive);
    if (controls_.driveEnable)
        design();
}

void BiquadsCascade::setSectionCoefficients(int index, float a1, float a2, float b0, float b1, float b2) {
    if (index < 0 || index >= std::ssize(sections_))
        return;
    controls_.type = FilterType::AsSet;
    sections_[static_cast<size_t>(index)]->setCoefficients({b0, b1, b2, -a1, -a2});
    numActive_ = std::max(numActive_, index + 1);
}

void BiquadsCascade::process(float* const* channels, int channelCount, int sampleCount) {
    zelvo::SectionChain chain({channels, static_cast<size_t>(std::clamp(channelCount, 0, channelCount_))}, 0,
                              sampleCount);
    addSectionsTo(chain);
    chain.run();
}

void BiquadsCascade::addSectionsTo(zelvo::SectionChain& chain) {
    if (isEnabled())
        for (const auto& section : activeSections())
            chain.add(*section);
}

std::complex<double> BiquadsCascade::getComplexResponse(double frequencyHz) const {
    std::complex<double> response = 1.0;
    if (isEnabled())
        for (const auto& section : sections_)
            response *= section->getComplexResponse(frequencyHz);
    return response;
}

double BiquadsCascade::getActivePeakGainProduct() const {
    double product = 1.0;
    if (!isEnabled())
        return product;
    for (const auto& section : activeSections())
        if (section->isEnabled())
            product *= section->getActivePeakGain();
    return product;
}

/// Each section keeps its own switch.
void BiquadsCascade::shareControls() {
    FilterControls shared = controls_;
    shared.order = 2;
    shared.numSections = 1;
    for (const auto& section : sections_) {
        shared.enabled = section->isEnabled();
        section->setControls(shared);
    }
}

/// An odd order rounds down, so order 1 filters nothing.
void BiquadsCascade::applyOrder() {
    numActive_ = std::clamp(controls_.order / 2, 0, static_cast<int>(sections_.size()));
    enableSections();
}

void BiquadsCascade::enableSections() {
    int index = 0;
    for (const auto& section : sections_)
        section->setEnabled(index++ < numActive_ && isEnabled());
}

void BiquadsCascade::paramChanged(int index, ChangeSource /*source*/) {
    if (index == kEnabled) {
        enableSections();
        if (container_ != nullptr)
            container_->coefficientsChanged();
        return;
    }
    if (index == kOrder)
        applyOrder();
    shareControls();
    design();
}

void BiquadsCascade::endParamsUpdate() {
    applyOrder();
    shareControls();
    design();
}
