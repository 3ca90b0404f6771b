/*
 * Turns the controls of one second-order section into pending coefficients, which filter audio
 * only once committed. With a container, `design` marks it pending and leaves the commit to it;
 * without one, `design` commits at once. A control or drive that is merely stored changes no
 * coefficient until the next design.
 */
#include "dsp/biquad/GPBiquad.h"

#include "dsp/biquad/FiltersContainer.h"

#include <algorithm>

GPBiquad::GPBiquad(FiltersContainer* owner) : container_(owner) {
    design();
}

void GPBiquad::prepare(float sampleRate, int /*blockSize*/, int channelCount) {
    // A changed count puts all channels at rest, including those that were there before.
    if (channelCount != getChannelCount())
        states_.assign(static_cast<size_t>(std::max(channelCount, 0)), State{});
    sampleRate_ = sampleRate;
    design();
}

void GPBiquad::clearState() {
    std::fill(states_.begin(), states_.end(), State{});
}

float GPBiquad::drivenGainDb() const {
    if (!controls_.driveEnable)
        return controls_.gainDb;
    // A gain of 12 dB at drive 0.25 becomes 9 dB inverted and 3 dB otherwise. At the initial drive
    // of 1, the inverted gain is 0 dB.
    return controls_.gainDb * (controls_.driveInvert ? 1.0f - drive_ : drive_);
}

zelvo::SectionCoefficients GPBiquad::designedCoefficients() const {
    const zelvo::Corner corner{controls_.fcHz, sampleRate_};
    switch (getType()) {
    case FilterType::LowPass:
        return zelvo::designLowPass(corner, controls_.q, drivenGainDb());
    case FilterType::HighPass:
        return zelvo::designHighPass(corner, controls_.q, drivenGainDb());
    case FilterType::Peaking:
        return zelvo::designPeaking(corner, controls_.q, drivenGainDb());
    case FilterType::LowShelf:
        return zelvo::designLowShelf(corner, controls_.q, drivenGainDb());
    case FilterType::HighShelf:
        return zelvo::designHighShelf(corner, controls_.q, drivenGainDb());
    case FilterType::ButterworthLowPass:
        // Alone, the section is the whole second-order filter, index 0 of 1. Gain and Q play no
        // part in the Butterworth and Bessel types.
        return zelvo::designButterworthLowPass(corner, 0, 1);
    case FilterType::ButterworthHighPass:
        return zelvo::designButterworthHighPass(corner, 0, 1);
    case FilterType::BesselLowPass:
        return zelvo::designBesselLowPass(corner, 0, 1);
    case FilterType::BandPass:
        return zelvo::designBandPass(corner, controls_.q);
    case FilterType::AllPass:
    case FilterType::ReversedAllPass:
        return zelvo::designAllPass(corner, controls_.q);
    case FilterType::AsSet:
    case FilterType::AlsoAsSet:
        break;
    }
    // Handing back the pending coefficients lets a redesign, such as the one in `prepare`, leave
    // them unchanged.
    return pending_;
}

void GPBiquad::design() {
    pending_ = designedCoefficients();
    if (container_ != nullptr)
        container_->markPending();
    else
        commitCoefficients();
}

void GPBiquad::designButterworthLowPass(float sampleRate, float fcHz, int index, int count) {
    pending_ = zelvo::designButterworthLowPass({fcHz, sampleRate}, index, count);
}

void GPBiquad::designButterworthHighPass(float sampleRate, float fcHz, int index, int count) {
    pending_ = zelvo::designButterworthHighPass({fcHz, sampleRate}, index, count);
}

void GPBiquad::designBesselLowPass(float sampleRate, float fcHz, int index, int count) {
    // The table of roots ends at this count; for a larger one the pending coefficients stay.
    if (count <= zelvo::kMaxBesselSections)
        pending_ = zelvo::designBesselLowPass({fcHz, sampleRate}, index, count);
}

void GPBiquad::setCoefficients(const zelvo::SectionCoefficients& coefficients) {
    controls_.type = FilterType::AsSet;
    controls_.enabled = true;
    pending_ = coefficients;
    // Commits even with a container, so there is no crossfade, and the delay elements are kept.
    commitCoefficients();
}

std::complex<double> GPBiquad::getComplexResponse(double frequencyHz) const {
    constexpr float kLowestSampleRate = 1000.0f;
    if (!isEnabled())
        return 1.0;
    // Very low rates count as no response, which also keeps a rate of 0 out of the division in
    // `responseAt`.
    return sampleRate_ < kLowestSampleRate ? 0.0 : pending_.responseAt(frequencyHz, sampleRate_);
}

void GPBiquad::paramChanged(int index, ChangeSource /*source*/) {
    // Enabling alters no coefficient: `SectionChain::add` and `getComplexResponse` look at the
    // flag themselves.
    if (index != kEnabled)
        design();
}
