#include "api/Crossfade.h"

#include "api/ZelvoException.h"
#include "config/Configuration.h"
#include "engine/ProcessorChain.h"
#include "engine/SampleConversion.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

constexpr int kMinFadeLength = 4096;
/// Twice the longest latency that a chain reports.
constexpr int kMaxFadeLength =
    2 * (ProcessorChain::kEngineBlockLength + ProcessorChain::kMaxProcessorLatency);

int latencyOf(Configuration* instance) {
    return instance != nullptr ? instance->getProcessorChain().getLatency() : 0;
}

int fadeLengthOf(Configuration* from, Configuration* to) {
    const juce::int64 difference = juce::int64{latencyOf(to)} - latencyOf(from);
    return static_cast<int>(
        std::clamp<juce::int64>(2 * std::abs(difference), kMinFadeLength, kMaxFadeLength));
}

bool isPrepared(Configuration* instance) {
    return instance != nullptr && instance->getProcessorChain().isPrepared();
}

/// The instance whose last prepare says what the host's buffers are like.
Configuration& streamOwner(Configuration* from, Configuration* to) {
    return from == nullptr || (!isPrepared(from) && isPrepared(to)) ? *to : *from;
}

} // namespace

juce::AudioBuffer<float> allocateAudio(int channels, int frames) {
    const auto count = [](int value) { return static_cast<std::uint64_t>(std::max(value, 0)); };
    // JUCE keeps a pointer to each channel, and a little room for alignment, beside the samples.
    const std::uint64_t bytes =
        count(channels) * count(frames) * sizeof(float) + (count(channels) + 1) * sizeof(float*) + 64;
    if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()))
        throw std::bad_alloc();
    return {channels, frames};
}

zelvort_crossfade_state::Stream zelvort_crossfade_state::Stream::of(Configuration& instance) {
    const ProcessorChain& chain = instance.getProcessorChain();
    return {chain.getInputFormat(), chain.getOutputFormat(), chain.getNumInputChannels(),
            chain.getNumOutputChannels(), instance.isMonoTarget()};
}

zelvort_crossfade_state::zelvort_crossfade_state(Configuration* from, Configuration* to, int maxFrames)
    : from_(from), to_(to), stream_(Stream::of(streamOwner(from, to))),
      scratch_(allocateAudio(std::max({stream_.numInputChannels, stream_.numOutputChannels, 1}), maxFrames)),
      fadeLength_(fadeLengthOf(from, to)), fadeOutRemaining_(fadeLength_), fadeInRemaining_(fadeLength_) {
    admit(from);
    admit(to);
}

/// Makes room for an instance's output.
void zelvort_crossfade_state::admit(Configuration* instance) {
    if (instance == nullptr)
        return;
    requireSameInput(*instance);
    const int channels = std::min<int>(instance->getNumOutputChannels(), ZELVO_MAX_CHANNELS);
    if (channels > scratch_.getNumChannels())
        scratch_ = allocateAudio(channels, scratch_.getNumSamples());
}

/// An instance with another channel count would misread the host's input, or read beyond it.
void zelvort_crossfade_state::requireSameInput(Configuration& instance) const {
    if (isPrepared(&instance) &&
        instance.getProcessorChain().getNumInputChannels() != stream_.numInputChannels)
        throw ZelvoException(ZELVO_ERROR_CHANNEL_CONFIGURATION_NOT_SUPPORTED);
}

void zelvort_crossfade_state::redirect(Configuration* to) {
    admit(to);
    const bool fadingOut = fadeOutRemaining_ >= 1;
    const int heardFrames = fadingOut ? fadeOutRemaining_ : fadeLength_ - fadeInRemaining_;
    const float heardGain = static_cast<float>(heardFrames) / static_cast<float>(fadeLength_);
    if (!fadingOut)
        from_ = to_;
    to_ = to;
    if (from_ != to_)
        fadeLength_ = fadeLengthOf(from_, to_);
    fadeInRemaining_ = fadeLength_;
    fadeOutRemaining_ = static_cast<int>(heardGain * static_cast<float>(fadeLength_));
}

int zelvort_crossfade_state::process(const void* input, void* output, int frames) {
    if (frames < 0 || frames > scratch_.getNumSamples())
        return ZELVORT_REFUSED;
    if (fadeInRemaining_ == 0)
        return ZELVORT_FINISHED;

    const int fadeOutFrames = std::min(fadeOutRemaining_, frames);
    if (fadeOutFrames > 0)
        fadeOut(input, output, fadeOutFrames);
    if (frames > fadeOutFrames)
        fadeIn(input, output, fadeOutFrames, frames - fadeOutFrames);
    return fadeInRemaining_ > 0 ? ZELVORT_FADING : ZELVORT_FINISHED;
}

void zelvort_crossfade_state::fadeOut(const void* input, void* output, int frames) {
    if (to_ != nullptr && to_ != from_)
        render(to_, input, 0, frames);
    render(from_, input, 0, frames);
    scratch_.applyGainRamp(0, frames, 1.0f - progress(fadeOutRemaining_),
                           1.0f - progress(fadeOutRemaining_ - frames));
    deliver(output, 0, frames);
    fadeOutRemaining_ -= frames;
}

void zelvort_crossfade_state::fadeIn(const void* input, void* output, int start, int frames) {
    const int rampFrames = std::min(fadeInRemaining_, frames);
    render(to_, input, start, frames);
    scratch_.applyGainRamp(start, rampFrames, progress(fadeInRemaining_),
                           progress(fadeInRemaining_ - rampFrames));
    deliver(output, start, frames);
    fadeInRemaining_ -= rampFrames;
}

/// Channels that the source does not write are silent, as are all those of an unprepared instance.
void zelvort_crossfade_state::render(Configuration* instance, const void* input, int start, int frames) {
    scratch_.clear(start, frames);
    if (instance == nullptr) {
        convertFromSampleFormat(scratch_, stream_.inputFormat, input, frames, start, start,
                                stream_.numInputChannels, stream_.monoTarget);
        return;
    }
    // The host may have prepared it again since the crossfade began.
    requireSameInput(*instance);
    instance->getProcessorChain().process(input, &scratch_, frames, stream_.inputFormat,
                                          ZELVO_FORMAT_JUCE_BUFFER, start);
}

/// A dry input, or a gain that rounds to just above 1, can make samples that are not audio: the host gets
/// silence for them, as from an engine.
void zelvort_crossfade_state::deliver(void* output, int start, int frames) {
    silenceUnlessAudio(scratch_, start, frames, stream_.monoTarget ? 1 : stream_.numOutputChannels);
    if (convertToSampleFormat(scratch_, stream_.outputFormat, output, frames, start, start,
                              stream_.numOutputChannels, stream_.monoTarget) != 0)
        throw ZelvoException(ZELVO_ERROR_PARAMETER);
}

/// How much of a phase has passed, from 0 to 1.
float zelvort_crossfade_state::progress(int framesRemaining) const {
    return static_cast<float>(fadeLength_ - framesRemaining) / static_cast<float>(fadeLength_);
}
