/// Where the equalizer's bands lie, and the filters that their gains lead to.

#include "effects/equalizer/EqualizerProcessor.h"

#include "zdsp/core/biquad_design.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

/// As a fraction of the sample rate.
constexpr float kHighestFrequency = 0.45f;

// The textbook Q of a band whose edges lie a ratio r apart is sqrt(r) / (r - 1). Smaller terms in place of
// the 1 widen the bands, so that neighbours overlap.
constexpr float kPeakingTerm = 0.5f;
constexpr float kShelfTerm = 0.1f;

// How much a boost of each band of the default layout adds to the level of music.
constexpr std::array kBoostWeights{1.0f, 0.7943f, 0.5188f, 0.3311f, 0.182f, 0.0668f, 0.0135f};
constexpr float kBoostScale = 0.25804234f;
constexpr float kNormalizedGainLimitDb = 6.0f;

float octavesPerBand(int numBands, int numOctaves) {
    return static_cast<float>(numOctaves) / static_cast<float>(numBands);
}

float qualityOf(int numBands, int numOctaves, float term) {
    const float ratio = std::exp2(octavesPerBand(numBands, numOctaves));
    return std::sqrt(ratio) / (ratio - term);
}

float limited(float frequency, int sampleRate) {
    return std::min(frequency, kHighestFrequency * static_cast<float>(sampleRate));
}

EqualizerBandCoefficients design(zdsp_iir_filter_parameters_dtype type, float frequency, float gainDb,
                                 float q, int sampleRate) {
    const zdsp_iir_filter_parameters filter{
        .type = type, .fchz = frequency, .gaindb = gainDb, .q = q, .order = 2, .enabled = true};
    EqualizerBandCoefficients coefficients{1.0f};
    zdsp_biquad_design(&filter, sampleRate, coefficients.data());
    return coefficients;
}

} // namespace

void EqualizerProcessor::computeBandFrequencies(int lowestHz, int numOctaves, int numBands,
                                                float* frequencies) {
    // Not 2 to the power of the octaves a band: stored tunings depend on this spacing.
    const float growth = octavesPerBand(numBands, numOctaves);
    frequencies[0] = static_cast<float>(lowestHz);
    for (int band = 1; band < numBands; ++band)
        frequencies[band] = frequencies[band - 1] + growth * frequencies[band - 1];
}

EqualizerBandCoefficients EqualizerProcessor::designPeakingFilter(float frequency, float gainDb, int numBands,
                                                                  int numOctaves, int sampleRate) {
    return design(zdsp_iir_filter_parameters_dtype_peak, limited(frequency, sampleRate), gainDb,
                  qualityOf(numBands, numOctaves, kPeakingTerm), sampleRate);
}

EqualizerBandCoefficients EqualizerProcessor::designLowShelfFilter(float frequency, float gainDb,
                                                                   int numBands, int numOctaves,
                                                                   int sampleRate) {
    return design(zdsp_iir_filter_parameters_dtype_lowshelf, limited(2.0f * frequency, sampleRate), gainDb,
                  qualityOf(numBands, numOctaves, kShelfTerm), sampleRate);
}

EqualizerBandCoefficients EqualizerProcessor::designHighShelfFilter(float frequency, float gainDb,
                                                                    int numBands, int numOctaves,
                                                                    int sampleRate) {
    return design(zdsp_iir_filter_parameters_dtype_highshelf, limited(frequency, sampleRate) / 2.0f, gainDb,
                  qualityOf(numBands, numOctaves, kShelfTerm), sampleRate);
}

/// Returns what to take off every band so that boosts do not raise the level. With the default layout it
/// also limits the current gains.
float EqualizerProcessor::normalizeGains() {
    if (numBands_ != kDefaultBands || numOctaves_ != kDefaultOctaves)
        return std::accumulate(currentGainsDb_.begin(), currentGainsDb_.begin() + numBands_, 0.0f) /
               static_cast<float>(numBands_);

    float boostDb = 0.0f;
    for (size_t band = 0; band < kBoostWeights.size(); ++band) {
        float& gainDb = currentGainsDb_[band];
        gainDb = std::clamp(gainDb, -kNormalizedGainLimitDb, kNormalizedGainLimitDb);
        boostDb += kBoostWeights[band] * std::max(gainDb, 0.0f);
    }
    return boostDb * kBoostScale;
}

void EqualizerProcessor::updateBandFilter(int band, float offsetDb) {
    const auto designFilter = band == 0               ? designLowShelfFilter
                              : band == numBands_ - 1 ? designHighShelfFilter
                                                      : designPeakingFilter;
    coefficients_[band] = designFilter(bandFrequenciesHz_[band], currentGainsDb_[band] - offsetDb, numBands_,
                                       numOctaves_, static_cast<int>(getSampleRate()));
}

void EqualizerProcessor::updateBandFilters() {
    const float offsetDb = normalizeGain_ ? normalizeGains() : 0.0f;
    for (int band = 0; band < numBands_; ++band)
        updateBandFilter(band, offsetDb);
    designIsStale_ = false;
}
