/// The exported functions that prepare an instance, run it and end it.

#include "api/ExportFrame.h"
#include "api/PresetIndex.h"
#include "support/Log.h"

using namespace zelvo;

namespace {

bool supportsStream(const Configuration& instance, int sampleRate, int numInputChannels) {
    const auto isChannelCount = [](int count) { return count >= 1 && count <= ZELVO_MAX_CHANNELS; };
    return instance.getSampleRates().contains(sampleRate) && getProcessingRate(sampleRate) != 0 &&
           instance.getInputChannelCounts().contains(numInputChannels) && isChannelCount(numInputChannels) &&
           isChannelCount(instance.getNumOutputChannels());
}

} // namespace

ZelvoErrorCode Zelvo_destroy(ZelvoObj* handle) {
    if (validateHandle(handle) == nullptr)
        return ZELVO_ERROR_INVALID_HANDLE;
    delete handle;
    return ZELVO_OK;
}

ZelvoErrorCode Zelvo_prepareToPlay(ZelvoObj* handle, int sampleRate, int numInputChannels, int maxFrames,
                                   ZelvoSampleFormat inputFormat, ZelvoSampleFormat outputFormat,
                                   int presetIndex) {
    return withInstance(__func__, handle, [&](Configuration& instance) {
        const juce::ScopedLock lock(handle->lock);
        const bool keepPreset = presetIndex == ZELVO_KEEP_PRESET;
        if (!supportsStream(instance, sampleRate, numInputChannels) ||
            !(keepPreset || isPresetIndex(instance, presetIndex)))
            return ZELVO_ERROR_PARAMETER;

        // A preset that an effect refuses stays applied as far as it went, as Zelvo_loadPreset leaves it. The
        // stream is prepared all the same: a host that plays on hands over buffers of the new layout.
        bool presetTaken = true;
        if (!keepPreset) {
            const juce::String requested = presetNameAt(instance, presetIndex);
            presetTaken = requested == instance.getLoadedPresetName() || instance.loadPreset(requested);
        }

        instance.getProcessorChain().prepare(numInputChannels, instance.getNumOutputChannels(), sampleRate,
                                             maxFrames, instance.isMonoTarget(), inputFormat, outputFormat);
        const juce::String preset = keepPreset ? "keep current" : instance.getLoadedPresetName();
        logMessage(kLogInfo,
                   "(%" PRIXPTR "): Prepared with conf: '%s' \n preset: '%s' \n samplerate: %d \n"
                   " nChannelsIn: %d \n maxFrames: %d \n inFmt/outFmt: %d/%d",
                   addressOf(handle), instance.getName().toRawUTF8(), preset.toRawUTF8(), sampleRate,
                   numInputChannels, maxFrames, inputFormat, outputFormat);
        return presetTaken ? ZELVO_OK : ZELVO_ERROR_FAILED;
    });
}

ZelvoErrorCode Zelvo_processBlock(ZelvoObj* handle, const void* input, void* output, int numFrames) {
    return withInstance(__func__, handle, [&](Configuration& instance) {
        const juce::ScopedTryLock lock(handle->lock);
        if (!lock.isLocked())
            return ZELVO_ERROR_BUSY;
        if (input == nullptr || output == nullptr || numFrames < 0)
            return ZELVO_ERROR_PARAMETER;

        ProcessorChain& chain = instance.getProcessorChain();
        constexpr int kPrepared = ProcessorChain::kPreparedFormat;
        if (chain.process(input, output, numFrames, kPrepared, kPrepared, 0) == 0)
            return ZELVO_OK;
        return chain.isPrepared() ? ZELVO_ERROR_FAILED : ZELVO_ERROR_NOT_AVAILABLE;
    });
}

ZelvoErrorCode Zelvo_reset(ZelvoObj* handle) {
    return withInstance(__func__, handle, [](Configuration& instance) {
        instance.getProcessorChain().reset();
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_releaseResources(ZelvoObj* handle) {
    return withInstance(__func__, handle, [](Configuration& instance) {
        instance.getProcessorChain().releaseResources();
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_getLatency(ZelvoObj* handle, int* latencyOut) {
    return queryInstance(__func__, handle, latencyOut,
                         [](Configuration& instance) { return instance.getProcessorChain().getLatency(); });
}
