/*
 * Drops samples on the way down, and on the way up inserts zeros and smooths them with one
 * interpolation filter a channel. `prepare` comes first: it sizes the scratch block and loads the
 * filters. An empty `filters_` is what switches both directions off.
 */
#include "dsp/resampler/FirResampler.h"

#include "support/WindowedSinc.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kCentre = 64;
// 2^7 + 1, the form that `FftFirFilter::loadResponse` accepts. The taps mirror around index 64, so
// that is the delay stated when loading.
constexpr int kLength = 2 * kCentre + 1;
constexpr double kCutoffHz = 4400.0;
constexpr double kAttenuationDb = 90.0;

/// A sinc under a Kaiser window: flat to 3 kHz, and 90 dB down from 5.5 kHz.
std::array<float, kLength> designInterpolator(double sampleRate) {
    constexpr double kBeta = 0.1102 * (kAttenuationDb - 8.7);
    const double cutoff = kCutoffHz / sampleRate;
    std::array<float, kLength> taps{};
    for (int n = 0; n <= kCentre; ++n) {
        const double window = zelvo::kaiserWindow(static_cast<double>(n) / kCentre, kBeta);
        taps[kCentre - n] = taps[kCentre + n] = static_cast<float>(zelvo::idealLowPass(cutoff, n) * window);
    }
    return taps;
}

} // namespace

void FirResampler::prepare(int blockSize, int factor, int channelCount, int sampleRate) {
    filters_.clear();
    if ((sampleRate != 44100 && sampleRate != 48000) || blockSize < 1 || factor < 1)
        return;
    blockSize_ = static_cast<size_t>(blockSize);
    factor_ = static_cast<size_t>(factor);
    lowRateBlock_.assign(blockSize_ / factor_, 0.0f);

    const std::array taps = designInterpolator(sampleRate);
    const float* const response = taps.data();
    for (int c = 0; c < channelCount; ++c)
        filters_.emplace_back().loadResponse(&response, kLength, kCentre);
}

void FirResampler::reset() {
    for (FftFirFilter& filter : filters_)
        filter.reset();
}

// Ascending order makes this work in place, as no sample is overwritten before it is read: with a
// factor of 4, samples 0, 4, 8 move to 0, 1, 2.
void FirResampler::downsample(float* const* channels) const {
    for (size_t c = 0; c < filters_.size(); ++c)
        for (size_t i = 0; i < lowRateBlock_.size(); ++i)
            channels[c][i] = channels[c][i * factor_];
}

void FirResampler::upsample(float* const* channels) {
    for (size_t c = 0; c < filters_.size(); ++c) {
        float* const samples = channels[c];
        std::copy_n(samples, lowRateBlock_.size(), lowRateBlock_.begin());
        std::fill_n(samples, blockSize_, 0.0f);
        // Zeros between the samples cut the level of the wanted band to 1 / factor, so the samples
        // are scaled up to make good for it.
        for (size_t i = 0; i < lowRateBlock_.size(); ++i)
            samples[i * factor_] = lowRateBlock_[i] * static_cast<float>(factor_);
        filters_[c].process(&samples, static_cast<int>(blockSize_));
    }
}
