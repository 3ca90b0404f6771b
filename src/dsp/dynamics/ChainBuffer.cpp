/*
 * Adds up the gain curves of several dynamics stages and applies the sum to the audio in one go.
 * `prepare` sizes the delay lines and work buffers, then `updateDelayCompensation` reads the
 * latencies of the stages and sets the delays, so the stages have to be ready by then. For each
 * band, `process` sums the delayed curves in dB at the tick ends, converts them to linear, spreads
 * them over the samples, filters them if asked and multiplies the delayed audio. The two gain
 * buffers are shared by the bands, so one band is finished before the next begins.
 */
#include "dsp/dynamics/ChainBuffer.h"

#include "dsp/dynamics/MultiBandDynamics.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

namespace {

constexpr double kRoomPerStageSeconds = 0.02;
constexpr int kRoomPerStageSamples = 128;

} // namespace

void ChainBuffer::addStage(ChainStage* stage) {
    links_.push_back({stage, {}});
}

void ChainBuffer::prepare(double sampleRate, int blockSize, int numBands, int channelsPerBand) {
    // The tick size stays 0 until `updateDelayCompensation` takes it from the last stage.
    sideChain_ = {static_cast<float>(sampleRate), std::max(blockSize, 0), 0};
    channelsPerBand_ = channelsPerBand;
    // At 48 kHz a stage gets 960 + 128 = 1088 samples, so three stages make room for 3264.
    const int room = static_cast<int>(links_.size()) *
                     (static_cast<int>(kRoomPerStageSeconds * sampleRate) + kRoomPerStageSamples);
    for (Link& link : links_) {
        // The count only shrinks along the chain: asked for 4 bands, stages with 4, 3 and 5
        // allocate 4, 3 and 3. The final 3 is used below, so a band index is valid in each stage's
        // delay.
        numBands = std::min(numBands, link.stage->getDynamics().getNumBands());
        link.gainDelay.allocate(numBands, room);
    }
    audioDelay_.allocate(numBands * channelsPerBand, room);
    interpolators_.assign(static_cast<size_t>(std::max(numBands, 0)), {});
    gains_.assign(static_cast<size_t>(sideChain_.blockSize), 0.0f);
    stageGains_.assign(gains_.size(), 0.0f);
    updateDelayCompensation();
}

void ChainBuffer::reset() {
    for (Link& link : links_)
        link.gainDelay.clear();
    for (zelvo::GainInterpolator& interpolator : interpolators_)
        interpolator.reset();
    audioDelay_.clear();
}

void ChainBuffer::updateDelayCompensation() {
    // With at least one interpolator, each stage had a band at `prepare`, which the `getBand(0)`
    // calls below rely on.
    if (links_.empty() || interpolators_.empty())
        return;
    int latency = 0;
    // Walks backwards, so each stage waits for those after it. Latencies of 10, 20 and 30 give
    // delays of 50, 30 and 0, which brings the curves together at 60.
    for (auto link = links_.rbegin(); link != links_.rend(); ++link) {
        link->gainDelay.setDelay(latency);
        latency += std::max(link->stage->getStageLatency(), 0);
    }

    const MultiBandDynamics& first = links_.front().stage->getDynamics();
    const MultiBandDynamics& last = links_.back().stage->getDynamics();
    sideChain_.tickSize = last.getSideChainBlockSize();
    gainFilterOn_ = last.getBand(0).getSettings().gainFilterEnable;
    if (first.getBand(0).getSettings().compensateSideChainBlock)
        latency += sideChain_.tickSize;
    if (gainFilterOn_)
        latency += last.getBand(0).getGainFilterLatency();

    // Cut to what the delay line can hold, so that the reported latency equals the delay applied.
    totalLatency_ = std::min(latency, audioDelay_.getCapacity());
    audioDelay_.setDelay(totalLatency_);
}

bool ChainBuffer::providesLevelsTo(const ChainStage& stage, int numSamples) const {
    for (const Link& link : links_) {
        if (link.stage == &stage)
            break;
        if (link.stage->computesGains(numSamples))
            return true;
    }
    return false;
}

/// A stage that did not run, or whose band is bypassed, counts as 0 dB.
void ChainBuffer::sumGains(int band) {
    const int numSamples = sideChain_.blockSize;
    float* const sumDb = gains_.data();
    float* const stageDb = stageGains_.data();
    sideChain_.forEachTick([&](int end) { sumDb[end] = 0.0f; });
    for (Link& link : links_) {
        if (!link.stage->computesGains(numSamples))
            continue;
        const MultiBandDynamics& dynamics = link.stage->getDynamics();
        // Runs before the bypass check, so that the delay line holds current gains when the bypass
        // ends.
        link.gainDelay.process(band, dynamics.getGainCurve(band), stageDb, numSamples);
        if (!dynamics.getBand(band).getSettings().bypass)
            sideChain_.forEachTick([&](int end) { sumDb[end] += stageDb[end]; });
    }
}

void ChainBuffer::process(juce::AudioBuffer<float>& bands) {
    const int numSamples = bands.getNumSamples();
    if (!sideChain_.isValid() || numSamples != sideChain_.blockSize ||
        bands.getNumChannels() < audioDelay_.getNumChannels())
        return;

    float* const gains = gains_.data();
    for (int band = 0; band < std::ssize(interpolators_); ++band) {
        sumGains(band);
        zelvo::ticksToLinear(sideChain_, gains);
        interpolators_[static_cast<size_t>(band)].expand(sideChain_, gains);
        // Follows the flag stored with the latency, not the live setting, so the filter and the
        // delay that allows for it change together.
        if (gainFilterOn_)
            links_.back().stage->getDynamics().getBand(band).applyGainFilter(gains, numSamples);

        // The channels of a band lie side by side: with two per band, band 1 owns channels 2 and
        // 3.
        for (int c = band * channelsPerBand_; c < (band + 1) * channelsPerBand_; ++c) {
            float* const samples = bands.getWritePointer(c);
            audioDelay_.process(c, samples, samples, numSamples);
            zdsp_vec_mul(samples, gains, samples, numSamples);
        }
    }
}
