#include "engine/ProcessorChain.h"

#include "engine/SampleConversion.h"
#include "support/FlushToZero.h"
#include "support/SaneSamples.h"

#include <algorithm>
#include <cmath>
#include <exception>

ProcessorChain::ProcessorChain(IZelvoPluginProcessorAssets* assets) : assets_(assets) {}

ProcessorChain::~ProcessorChain() {
    clear();
}

void ProcessorChain::addProcessor(std::unique_ptr<ZelvoPluginProcessor> processor, bool sorted) {
    const juce::ScopedLock lock(lock_);
    processor->setGloballyEnabled(enabled_);
    processor->setVolumeLevel(getVolumeDb());

    const auto comesLater = [&](const auto& other) {
        return other->getOrderKey() > processor->getOrderKey();
    };
    const auto place =
        sorted ? std::find_if(processors_.begin(), processors_.end(), comesLater) : processors_.end();
    processors_.insert(place, std::move(processor));

    if (prepared_) {
        releaseResources();
        prepare(layout_.numInputChannels, layout_.numOutputChannels, hostRate_, kEngineBlockLength,
                layout_.monoTarget, inputFormat_, outputFormat_);
    }
}

void ProcessorChain::clear() {
    const juce::ScopedLock lock(lock_);
    releaseResources();
    processors_.clear();
}

int ProcessorChain::getNumProcessors() const {
    const juce::ScopedLock lock(lock_);
    return static_cast<int>(processors_.size());
}

ZelvoPluginProcessor* ProcessorChain::getProcessor(int index) const {
    const juce::ScopedLock lock(lock_);
    return juce::isPositiveAndBelow(index, getNumProcessors()) ? processors_[index].get() : nullptr;
}

ZelvoPluginProcessor* ProcessorChain::findProcessorByName(const juce::String& name) const {
    const juce::ScopedLock lock(lock_);
    for (const auto& processor : processors_)
        if (processor->getName() == name)
            return processor.get();
    return nullptr;
}

void ProcessorChain::prepare(int numInputChannels, int numOutputChannels, double sampleRate,
                             int /*maxFrames*/, bool monoTarget, int inputFormat, int outputFormat) {
    const auto hostRate = static_cast<int>(sampleRate);
    const Layout layout{numInputChannels, numOutputChannels, monoTarget, getProcessingRate(hostRate)};
    if (layout.processingRate == 0)
        throw std::invalid_argument("unsupported sample rate");

    const juce::ScopedLock lock(lock_);
    inputFormat_ = inputFormat;
    outputFormat_ = outputFormat;
    checksSamples_ = std::any_of(processors_.begin(), processors_.end(),
                                 [](const auto& processor) { return processor->keepsRecursiveState(); });
    const bool layoutChanged = !prepared_ || layout != layout_;
    if (!layoutChanged && hostRate == hostRate_)
        return;

    prepared_ = false;
    layout_ = layout;
    hostRate_ = hostRate;
    if (layoutChanged)
        prepareProcessors();
    prepareBuffers();
    resetStream();
    prepared_ = true;
}

/// Each processor is offered the channels that the one before it gives.
void ProcessorChain::prepareProcessors() {
    int inputs = layout_.workingInputs();
    for (const auto& processor : processors_) {
        const int wanted = processor->getOutputChannelCount(inputs, layout_.workingOutputs());
        const int outputs = std::clamp(wanted, 0, layout_.workingChannels());
        processor->setPlayConfigDetails(inputs, outputs, layout_.processingRate, kEngineBlockLength);
        processor->prepareToPlay(layout_.processingRate, kEngineBlockLength);
        inputs = outputs;
    }
}

void ProcessorChain::prepareBuffers() {
    const int length = kEngineBlockLength * (hostRate_ / layout_.processingRate);
    converter_.deactivate();
    if (length > kEngineBlockLength)
        converter_.setup(hostRate_, layout_.processingRate, length, layout_.workingInputs(),
                         layout_.workingOutputs());

    for (Block& block : blocks_) {
        block.hostRate.setSize(layout_.workingChannels(), length);
        block.processingView.setDataToReferTo(block.hostRate.getArrayOfWritePointers(),
                                              layout_.workingChannels(), kEngineBlockLength);
    }
}

void ProcessorChain::releaseResources() {
    const juce::ScopedLock lock(lock_);
    prepared_ = false;
    for (const auto& processor : processors_)
        processor->releaseResources();
}

void ProcessorChain::reset() {
    const juce::ScopedLock lock(lock_);
    if (prepared_)
        resetStream();
}

void ProcessorChain::resetStream() {
    position_ = 0;
    collectedAudio_ = true;
    for (Block& block : blocks_)
        block.hostRate.clear();
    for (const auto& processor : processors_)
        processor->reset();
    converter_.reset();
}

bool ProcessorChain::isPrepared() const {
    const juce::ScopedLock lock(lock_);
    return prepared_;
}

int ProcessorChain::process(const void* input, void* output, int frames, int inputFormat, int outputFormat,
                            int firstFrame) {
    const juce::ScopedLock lock(lock_);
    if (!prepared_ || frames < 0)
        return 1;
    inputFormat = inputFormat == kPreparedFormat ? inputFormat_ : inputFormat;
    outputFormat = outputFormat == kPreparedFormat ? outputFormat_ : outputFormat;

    const int length = collecting_->hostRate.getNumSamples();
    int failures = 0;
    std::exception_ptr processorFailure;
    for (int done = 0; done < frames;) {
        const int chunk = std::min(length - position_, frames - done);
        failures = convertFromSampleFormat(collecting_->hostRate, inputFormat, input, chunk, position_,
                                           firstFrame + done, layout_.numInputChannels, layout_.monoTarget,
                                           checksSamples_ ? &collectedAudio_ : nullptr);
        if (failures != 0)
            collecting_->hostRate.clear(position_, chunk);
        failures += convertToSampleFormat(playing_->hostRate, outputFormat, output, chunk, firstFrame + done,
                                          position_, layout_.numOutputChannels, layout_.monoTarget);
        done += chunk;
        position_ += chunk;
        if (position_ < length)
            break;

        try {
            processEngineBlock(*collecting_);
        } catch (...) {
            processorFailure = std::current_exception();
            collecting_->hostRate.clear();
        }
        std::swap(collecting_, playing_);
        position_ = 0;
        collectedAudio_ = true;
    }
    if (processorFailure)
        std::rethrow_exception(processorFailure);
    return failures;
}

void ProcessorChain::processEngineBlock(Block& block) {
    const zelvo::FlushToZero flushToZero;

    // These channels still hold earlier output.
    for (int channel = layout_.workingInputs(); channel < layout_.workingChannels(); ++channel)
        block.hostRate.clear(channel, 0, block.hostRate.getNumSamples());

    // Each of the two objects is written behind the other's back.
    block.hostRate.setNotClear();
    block.processingView.setNotClear();

    converter_.setChainLatency(getProcessorLatency());
    converter_.convertDown(block.hostRate);
    // A NaN, an infinity or a runaway level (a decoder's glitch) can stay in a processor's recursive state
    // and silence it for good, and a limiter would hide it from what follows. So a processor that was given
    // or gave such samples starts afresh after the block, and plays as before once its input is sane again.
    // The input was looked at while it was converted; the converter's filters are linear and near unity
    // gain, so what they make of sane input is finite. After that, only the output of a processor that
    // keeps a recursive state is looked at: the others pass the verdict on, and one that was given such
    // samples starts afresh too, so that none stays in a delay line. A chain of such processors alone
    // looks only at the finished block, which also stands for the last processor's output when it holds
    // that as it is.
    bool inputIsSane = collectedAudio_;
    ZelvoPluginProcessor* judgedByBlock = nullptr;
    for (const auto& processor : processors_) {
        processor->processBlock(block.processingView, noEvents_);
        if (processor->keepsRecursiveState()) {
            if (inputIsSane && processor == processors_.back() && !converter_.isActive() &&
                processor->getTotalNumOutputChannels() <= layout_.workingOutputs()) {
                judgedByBlock = processor.get();
                break;
            }
            const bool outputSane = outputIsSane(block.processingView, *processor);
            if (!inputIsSane || !outputSane)
                processor->reset();
            inputIsSane = outputSane;
        } else if (!inputIsSane) {
            processor->reset();
        }
    }
    converter_.convertUp(block.hostRate);

    // Filters in series can make samples that are not audio of sane input, each within its own bound, and
    // float input can be such samples. The host gets silence for them, in every format.
    const bool playsAudio =
        silenceUnlessAudio(block.hostRate, 0, block.hostRate.getNumSamples(), layout_.workingOutputs());
    if (!playsAudio && judgedByBlock != nullptr)
        judgedByBlock->reset();
    // Its filters hold the end of this block for the next one.
    if (!collectedAudio_ || !playsAudio)
        converter_.reset();
}

bool ProcessorChain::outputIsSane(const juce::AudioBuffer<float>& block,
                                  const ZelvoPluginProcessor& processor) {
    const int channels = std::min(processor.getTotalNumOutputChannels(), block.getNumChannels());
    for (int channel = 0; channel < channels; ++channel)
        if (!zelvo::areSaneSamples(block.getReadPointer(channel), block.getNumSamples()))
            return false;
    return true;
}

int ProcessorChain::getLatency() const {
    const juce::ScopedLock lock(lock_);
    return kEngineBlockLength + getProcessorLatency();
}

int ProcessorChain::getProcessorLatency() const {
    // No processor plays its output before its input, whatever a filter file claims.
    juce::int64 latency = 0;
    for (const auto& processor : processors_)
        latency += std::max(processor->getLatencySamples(), 0);
    return static_cast<int>(std::min<juce::int64>(latency, kMaxProcessorLatency));
}

int ProcessorChain::getNumInputChannels() const {
    const juce::ScopedLock lock(lock_);
    return layout_.numInputChannels;
}

int ProcessorChain::getNumOutputChannels() const {
    const juce::ScopedLock lock(lock_);
    return layout_.numOutputChannels;
}

int ProcessorChain::getInputFormat() const {
    const juce::ScopedLock lock(lock_);
    return inputFormat_;
}

int ProcessorChain::getOutputFormat() const {
    const juce::ScopedLock lock(lock_);
    return outputFormat_;
}

void ProcessorChain::setEnabled(bool enabled) {
    const juce::ScopedLock lock(lock_);
    enabled_ = enabled;
    for (const auto& processor : processors_)
        processor->setGloballyEnabled(enabled);
}

bool ProcessorChain::isEnabled() const {
    const juce::ScopedLock lock(lock_);
    return enabled_;
}

void ProcessorChain::setVolume(float volume) {
    const juce::ScopedLock lock(lock_);
    volume_ = volume;
    for (const auto& processor : processors_)
        processor->setVolumeLevel(getVolumeDb());
}

float ProcessorChain::getVolume() const {
    const juce::ScopedLock lock(lock_);
    return volume_;
}

float ProcessorChain::getVolumeDb() const {
    return 20.0f * std::log10(volume_);
}

void ProcessorChain::loadMapper(const std::string& bytes) {
    const juce::ScopedLock lock(lock_);
    mapper_.load(bytes);
}

bool ProcessorChain::setMetaParameter(int id, float value) {
    const juce::ScopedLock lock(lock_);
    return mapper_.set(id, value);
}
