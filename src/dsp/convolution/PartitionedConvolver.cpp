/*
 * Builds filters for a block convolution core and runs audio through it in place. A load assembles
 * a complete second convolver and hands it to `swapFilters`, so a rejected argument leaves the
 * current filters untouched. The active flag gates both processing calls, while the core itself
 * outlives deactivation and can be taken up again by a later load.
 */
#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>
#include <utility>

PartitionedConvolver::PartitionedConvolver(int numChannels) : numChannels_(std::max(numChannels, 0)) {}

int PartitionedConvolver::setFilter(const float* response, int length, int extraDelay, int blockSize) {
    const std::vector<const float*> responses(numChannels_, response);
    return setFilters(responses.data(), numChannels_, length, extraDelay, blockSize);
}

int PartitionedConvolver::setFilters(const float* const* responses, int count, int length, int extraDelay,
                                     int blockSize) {
    if (responses == nullptr || count < numChannels_ || length < 1 || blockSize < 1)
        return 1;
    std::vector<ConvolutionCore::Path> paths;
    for (int channel = 0; channel < numChannels_; ++channel) {
        if (responses[channel] == nullptr)
            return 1;
        // Each channel feeds only itself; `processSplit` reuses these same paths with one input
        // shared by them.
        paths.push_back({channel, channel, {responses[channel], static_cast<std::size_t>(length)}});
    }
    PartitionedConvolver prepared(numChannels_);
    prepared.core_ =
        ConvolutionCore({ConvolutionCore::Method::overlapSave, blockSize, numChannels_, numChannels_}, paths);
    prepared.filterLength_ = length;
    prepared.extraDelay_ = extraDelay;
    prepared.active_ = true;
    swapFilters(prepared);
    return 0;
}

void PartitionedConvolver::swapFilters(PartitionedConvolver& prepared) noexcept {
    if (!prepared.active_ || !prepared.core_)
        return;
    if (core_ && core_->layout() == prepared.core_->layout() && filterLength_ == prepared.filterLength_) {
        core_->exchangeFilters(*prepared.core_, ConvolutionCore::PastInput::keep);
        extraDelay_ = prepared.extraDelay_;
        // What was heard before a pause is stale by now.
        if (!active_)
            core_->reset();
    } else {
        // Exchanges the whole objects, channel count included, so the old core is freed with
        // `prepared` and not here.
        std::swap(*this, prepared);
    }
    // Both flags are set after the branch, because the swap has just moved this object's old flag
    // into `prepared`.
    active_ = true;
    prepared.active_ = false;
}

void PartitionedConvolver::process(float* const* channels, int numSamples) {
    if (active_ && core_)
        core_->process({channels, numChannels_}, {channels, numChannels_}, numSamples, {});
}

void PartitionedConvolver::processSplit(float* const* channels, int numSamples, int inputChannel,
                                        int stride) {
    // With input channel 1, stride 2 and three channels, the results go to channels 1, 3 and 5, so
    // the first one replaces the input.
    float* const* first = channels + inputChannel;
    if (active_ && core_)
        core_->process({first, 1}, {first, numChannels_, stride}, numSamples, {.sharedInput = true});
}

void PartitionedConvolver::reset() {
    if (core_)
        core_->reset();
}
