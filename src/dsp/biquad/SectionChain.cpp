/*
 * Gathers the coefficients and states of the collected sections into flat arrays, runs the kernel
 * on two channels at a time, and writes the states back so that the next stretch carries on. After
 * the last `add` the caller must call `run`, or the sections still collected do not filter.
 */
#include "dsp/biquad/SectionChain.h"

#include "dsp/biquad/GPBiquad.h"
#include "zdsp/core/biquad_cascade.h"

#include <algorithm>

namespace zelvo {
namespace {

constexpr size_t kPair = 2;
constexpr size_t kStates = zdsp::k_biquad_states;
constexpr size_t kCoefficients = zdsp::k_biquad_coefficients;

} // namespace

void SectionChain::add(GPBiquad& section) {
    if (!section.isEnabled() || section.getChannelCount() < std::ssize(channels_))
        return;
    sections_[numSections_++] = &section;
    // Running early keeps the series intact, since later sections work on samples already filtered
    // in place: 24 sections run as 20 and then 4.
    if (numSections_ == kCapacity)
        run();
}

void SectionChain::run() {
    if (numSections_ == 0)
        return;
    float coefficients[kCapacity * kCoefficients];
    for (size_t s = 0; s < numSections_; ++s) {
        const auto& [b0, b1, b2, c1, c2] = sections_[s]->getActiveCoefficients();
        std::ranges::copy(std::array{b0, b1, b2, c1, c2}, coefficients + s * kCoefficients);
    }
    for (size_t channel = 0; channel < channels_.size(); channel += kPair)
        runPair(channel, coefficients);
    // Cleared only after the last pair, because `runPair` reads the count.
    numSections_ = 0;
}

void SectionChain::runPair(size_t firstChannel, const float* coefficients) {
    // An odd last channel runs alone: 5 channels go as 2, 2 and 1.
    const size_t numChannels = std::min(kPair, channels_.size() - firstChannel);
    const auto stateOf = [&](size_t section, size_t channel) {
        return sections_[section]->getState(static_cast<int>(firstChannel + channel)).data();
    };

    float states[kPair][kCapacity * kStates];
    zdsp::biquad_channel pair[kPair]{};
    for (size_t c = 0; c < numChannels; ++c) {
        float* const samples = channels_[firstChannel + c] + start_;
        pair[c] = {coefficients, states[c], samples, samples};
        for (size_t s = 0; s < numSections_; ++s)
            std::copy_n(stateOf(s, c), kStates, states[c] + s * kStates);
    }
    zdsp::run_biquads({pair, numChannels}, static_cast<int>(numSections_), numSamples_);
    for (size_t c = 0; c < numChannels; ++c)
        for (size_t s = 0; s < numSections_; ++s)
            std::copy_n(states[c] + s * kStates, kStates, stateOf(s, c));
}

} // namespace zelvo
