/*
 * Runs one Dynamics per band and lets bands raise each other's levels before their gains are
 * computed. Levels are written in dB over the first channel of each band, linked through the
 * coupling matrix into a scratch buffer, and turned into gains in that band's row of gains_. From
 * there the gains either go to the audio channels or are added to the levels for a further stage.
 * Processing needs a successful prepare first, and a block of just the prepared length.
 */
#include "dsp/dynamics/MultiBandDynamics.h"

#include <algorithm>

namespace {

constexpr float kWeakestCouplingDb = 20.0f;

} // namespace

MultiBandDynamics::MultiBandDynamics(DynamicsOwner* owner, int numBands, int sideChainBlockSize)
    : ParamGroup("md"), sideChain_{.tickSize = sideChainBlockSize} {
    const auto count = static_cast<size_t>(std::max(numBands, 0));
    coupling_.assign(count, std::vector<float>(count));
    for (size_t band = 0; band < count; ++band) {
        bands_.push_back(std::make_unique<Dynamics>(owner));
        coupling_[band][band] = 1.0f;
        // These pointers into the rows stay valid because coupling_ gets its full size above and
        // is not resized afterwards.
        couplingRows_.push_back(coupling_[band].data());
    }
}

void MultiBandDynamics::declareParams() {
    addFloatParamMatrix(kMixFac, "mixfac", couplingRows_, getNumBands(), 0.0f, 1.0f);
    addBoolParamArray(kSyncEdit, "syncEdit", syncEdit_);
    // Band groups are numbered after the two fixed ones, so band 0 is group 2.
    for (int band = 0; band < getNumBands(); ++band)
        addGroup(kFirstBand + band, getBand(band));
    addBoolParam(kBypass, "bypass", bypass_, {.hostVisible = false, .stored = Stored::nowhere});
}

void MultiBandDynamics::prepare(float sampleRate, int blockSize, int channelsPerBand) {
    const zelvo::SideChain wanted{sampleRate, blockSize, sideChain_.tickSize};
    if (prepared_ && wanted == sideChain_ && channelsPerBand == channelsPerBand_) {
        reset();
        return;
    }
    releaseResources();
    sideChain_ = wanted;
    channelsPerBand_ = channelsPerBand;
    allocateBuffers();
    for (const auto& band : bands_)
        band->prepareOrReset(sampleRate, blockSize, sideChain_.tickSize, channelsPerBand);
    prepared_ = sideChain_.isValid() && channelsPerBand > 0;
}

void MultiBandDynamics::allocateBuffers() {
    const int length = std::max(sideChain_.blockSize, 0);
    gains_.setSize(getNumBands(), length);
    gains_.clear();
    linkedLevels_.assign(static_cast<size_t>(length), 0.0f);
}

void MultiBandDynamics::releaseResources() {
    for (const auto& band : bands_)
        band->releaseResources();
    // Makes the next prepare allocate again even if its values are the same.
    prepared_ = false;
}

void MultiBandDynamics::reset() {
    for (const auto& band : bands_)
        band->reset();
    gains_.clear();
}

void MultiBandDynamics::setSideChainBlockSize(int size) {
    // Before the first prepare the block size is 0, which every positive tick size divides, so a
    // size can be set early. The gain and level buffers follow the block size and need no change.
    const zelvo::SideChain resized{sideChain_.sampleRate, sideChain_.blockSize, size};
    if (!resized.isValid())
        return;
    sideChain_ = resized;
    for (const auto& band : bands_)
        band->setSideChainBlockSize(size);
}

void MultiBandDynamics::setProcessingFlags(bool chained, bool /*analyse*/) {
    for (const auto& band : bands_)
        band->setChained(chained);
}

void MultiBandDynamics::setDrive(float drive) {
    for (const auto& band : bands_)
        band->setDrive(drive);
}

int MultiBandDynamics::getLatency() const {
    int latency = 0;
    for (const auto& band : bands_)
        latency = std::max(latency, band->getLatency());
    return latency;
}

bool MultiBandDynamics::processes(int numSamples) const {
    return prepared_ && !bypass_ && numSamples == sideChain_.blockSize;
}

float* const* MultiBandDynamics::channelsOf(int band, float* const* channels) const {
    // With 2 channels a band, band 3 starts at channel 6.
    return channels + static_cast<std::ptrdiff_t>(band) * channelsPerBand_;
}

/// Each band's levels go into its first channel.
void MultiBandDynamics::analyseLevels(float* const* channels) {
    for (int band = 0; band < getNumBands(); ++band)
        getBand(band).analyseLevels(channelsOf(band, channels), *channelsOf(band, channels));
}

/// The band's gains in dB, for the highest of its own level and those coupled to it.
float* MultiBandDynamics::computeGains(int band, float* const* levelChannels) {
    // Starts on the band's own levels, which are used without a copy if nothing is coupled to it.
    const float* levelsDb = *channelsOf(band, levelChannels);
    float* const linkedDb = linkedLevels_.data();
    for (int other = 0; other < getNumBands(); ++other) {
        const float coupling = couplingRows_[static_cast<size_t>(band)][other];
        // A coupling of 0 means no link at all, not a link with the full 20 dB loss; the negated
        // test drops NaN too.
        if (other == band || !(coupling > 0.0f))
            continue;
        const float* const otherDb = *channelsOf(other, levelChannels);
        // A coupling of 0.25 costs 15 dB, so another band at -10 dB counts as -25 dB.
        const float lossDb = kWeakestCouplingDb * (1.0f - coupling);
        sideChain_.forEachTick(
            [&](int end) { linkedDb[end] = std::max(levelsDb[end], otherDb[end] - lossDb); });
        // From here on the maximum builds on itself, so a further band can raise it but not lower
        // it.
        levelsDb = linkedDb;
    }
    float* const gainsDb = gains_.getWritePointer(band);
    getBand(band).computeGains(levelsDb, gainsDb);
    return gainsDb;
}

void MultiBandDynamics::processWithSideChain(float* const* channels, float* const* sideChannels,
                                             int numSamples) {
    if (!processes(numSamples))
        return;
    // All bands are analysed before any gain is computed, since a band may be linked to one that
    // comes after it.
    analyseLevels(sideChannels);
    for (int band = 0; band < getNumBands(); ++band) {
        Dynamics& dynamics = getBand(band);
        float* const gains = computeGains(band, sideChannels);
        dynamics.gainsToLinear(gains);
        dynamics.expandGains(gains);
        dynamics.applyGains(channelsOf(band, channels), gains);
    }
}

void MultiBandDynamics::processBands(float* const* channels, int numSamples) {
    // Tested here as well as in the call below, because analyseLevels would already overwrite the
    // channels of a bypassed block.
    if (!processes(numSamples))
        return;
    analyseLevels(channels);
    processLinkedBands(channels, numSamples);
}

// A band sees the bands before it as they are after their own gains; stored tunings depend on that.
void MultiBandDynamics::processLinkedBands(float* const* channels, int numSamples) {
    if (!processes(numSamples))
        return;
    for (int band = 0; band < getNumBands(); ++band)
        getBand(band).addGains(channelsOf(band, channels), computeGains(band, channels));
}
