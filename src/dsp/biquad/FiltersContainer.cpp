/*
 * Runs the cascades in series over a block and fades from old coefficients to new ones. A design
 * sets `pending_`; the next `process` runs the old filters, commits, runs the new ones on a copy
 * of the same input and mixes the two. `prepare` must come first, because the size of `work_`
 * decides how many channels are filtered and how long a fade can be.
 */
#include "dsp/biquad/FiltersContainer.h"

#include "dsp/biquad/SectionChain.h"
#include "support/GainRamp.h"
#include "zdsp/core/filter_bounds.h"

#include <algorithm>

namespace {

constexpr int kSectionsPerCascade = 4;

} // namespace

FiltersContainer::FiltersContainer(Owner* owner) : ParamGroup("bqs"), listener_(owner) {}

void FiltersContainer::declareParams() {
    for (int i = 0; i < getNumCascades(); ++i)
        addGroup(i, getCascade(i));
    addBoolParam(kBypass, "bypass", bypass_);
}

BiquadsCascade& FiltersContainer::addCascade() {
    return *cascades_.emplace_back(std::make_unique<BiquadsCascade>(this, kSectionsPerCascade));
}

FiltersContainer::Settings FiltersContainer::getSettings() const {
    Settings settings{bypass_, {}};
    for (const auto& cascade : cascades_)
        settings.cascades.push_back(cascade->getSettings());
    return settings;
}

void FiltersContainer::setSettings(const Settings& settings) {
    bypass_ = settings.bypass;
    // `at` throws when the settings hold fewer cascades than the container, and by then the bypass
    // and the earlier cascades have changed. Surplus settings are ignored.
    for (size_t i = 0; i < cascades_.size(); ++i)
        cascades_[i]->setSettings(settings.cascades.at(i));
}

void FiltersContainer::allocateWorkBuffers(int channelCount, int length) {
    work_.setSize(std::max(channelCount, 0), std::max(length, 0));
}

void FiltersContainer::prepare(float sampleRate, int blockSize, int channelCount) {
    allocateWorkBuffers(channelCount, blockSize);
    for (const auto& cascade : cascades_)
        cascade->prepare(sampleRate, blockSize, channelCount);
}

void FiltersContainer::reset() {
    for (const auto& cascade : cascades_)
        cascade->clearStates();
}

void FiltersContainer::setDrive(float drive) {
    for (const auto& cascade : cascades_)
        cascade->setDrive(drive);
}

void FiltersContainer::commitCoefficients() {
    for (const auto& cascade : cascades_)
        cascade->commitCoefficients();
    // The delay elements were filled under the old coefficients, so the new ones start from rest.
    reset();
    pending_ = false;
}

void FiltersContainer::coefficientsChanged() {
    if (listener_ != nullptr)
        listener_->updateLatency();
}

void FiltersContainer::process(float* const* channels, int channelCount, int sampleCount) {
    // States and a pending design stay as they are, and the first block after the bypass fades the
    // design in.
    if (bypass_)
        return;
    const std::span prepared(channels,
                             static_cast<size_t>(std::clamp(channelCount, 0, work_.getNumChannels())));
    int faded = 0;
    if (pending_) {
        // With 512 samples prepared, a block of 700 is crossfaded over 512, and the other 188 run
        // on the new coefficients alone. An empty block still commits.
        faded = std::clamp(sampleCount, 0, work_.getNumSamples());
        crossfadeToPending(prepared, faded);
    }
    runCascades(prepared, faded, sampleCount - faded);
}

// The peak of a product of responses is at most the product of their peaks: gains of 2 and 3 can
// never exceed 6 in series.
bool FiltersContainer::isWithinBound() const {
    double product = 1.0;
    for (const auto& cascade : cascades_)
        product *= cascade->getActivePeakGainProduct();
    return zdsp::is_bounded_series(product);
}

void FiltersContainer::runCascades(std::span<float* const> channels, int start, int length) {
    if (length < 1 || !isWithinBound())
        return;
    zelvo::SectionChain chain(channels, start, length);
    for (const auto& cascade : cascades_)
        cascade->addSectionsTo(chain);
    // A full chain runs itself while sections are being added; this call runs the rest.
    chain.run();
}

void FiltersContainer::crossfadeToPending(std::span<float* const> channels, int length) {
    const std::span renewed(work_.getArrayOfWritePointers(), channels.size());
    // The copy must be taken first, because the old filters overwrite `channels` in place.
    for (size_t c = 0; c < channels.size(); ++c)
        std::copy_n(channels[c], length, renewed[c]);
    runCascades(channels, 0, length);
    commitCoefficients();
    runCascades(renewed, 0, length);

    // The ramps start one step in, so that the last sample is wholly the new result.
    const float step = 1.0f / static_cast<float>(std::max(length, 1));
    // For 4 samples the step is 0.25: the old result gets 0.75, 0.5, 0.25, 0 and the new one 0.25,
    // 0.5, 0.75, 1, which add up to 1 throughout.
    for (size_t c = 0; c < channels.size(); ++c) {
        zelvo::GainRamp{1.0f - step, -step}.apply(channels[c], channels[c], length);
        zelvo::GainRamp{step, step}.mix(renewed[c], channels[c], length);
    }
}

float FiltersContainer::getPhaseResponse(float frequencyHz) const {
    std::complex<double> response = 1.0;
    for (const auto& cascade : cascades_)
        response *= cascade->getComplexResponse(frequencyHz);
    // Multiplying responses adds their phases, and `arg` wraps the sum: two cascades at -2 radians
    // each give about 2.28, not -4.
    return static_cast<float>(std::arg(response));
}
