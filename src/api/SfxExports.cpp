#include "api/EffectFrame.h"
#include "effects/sfx/SFX2Processor.h"

namespace {

/// Most functions of this family look at the handle before their other arguments.
bool isInvalid(const ZelvoObj* handle) {
    return validateHandle(handle) == nullptr;
}

ZelvoErrorCode selectPreset(SFX2Processor& sfx, const juce::CriticalSection& engineLock, int index) {
    ZelvoPluginProcessor::Handover handover; // Declared first, so that old filters are freed unlocked.
    const juce::ScopedLock lock(engineLock);
    if (!sfx.getProject().hasPreset(index) || index > SFX2Processor::kMaxSelection)
        return ZELVO_ERROR_INDEX_OUT_OF_RANGE;
    if (index == sfx.getSelection())
        return ZELVO_OK;

    const double sampleRate = sfx.getSampleRate();
    {
        const juce::ScopedUnlock unlock(engineLock);
        handover = sfx.preloadSelection(index, sampleRate);
    }
    handover();
    zelvo::setPlainValue(*sfx.checkedParam(SFX2Processor::kSelectedFilter), static_cast<float>(index));
    return ZELVO_OK;
}

} // namespace

ZelvoErrorCode Zelvo_SFX_setEnable(ZelvoObj* handle, int enable) {
    return zelvo::setEffectEnable<SFX2Processor>(__func__, handle, enable);
}

ZelvoErrorCode Zelvo_SFX_getEnable(ZelvoObj* handle, int* enableOut) {
    if (isInvalid(handle))
        return ZELVO_ERROR_INVALID_HANDLE;
    return zelvo::getEffectEnable<SFX2Processor>(__func__, handle, enableOut);
}

ZelvoErrorCode Zelvo_SFX_getNumberOfPresets(ZelvoObj* handle, int* countOut) {
    if (isInvalid(handle))
        return ZELVO_ERROR_INVALID_HANDLE;
    return zelvo::queryEffect<SFX2Processor>(__func__, handle, countOut, [](const SFX2Processor& sfx) {
        return sfx.getProject().getNumPresets();
    });
}

ZelvoErrorCode Zelvo_SFX_enumPresets(ZelvoObj* handle, int presetIndex, char* nameBuffer, int bufferSize) {
    if (isInvalid(handle))
        return ZELVO_ERROR_INVALID_HANDLE;
    if (nameBuffer == nullptr)
        return ZELVO_ERROR_PARAMETER;
    return zelvo::withEffect<SFX2Processor>(
        __func__, handle, [&](const SFX2Processor& sfx) -> ZelvoErrorCode {
            if (!sfx.getProject().hasPreset(presetIndex))
                return ZELVO_ERROR_INDEX_OUT_OF_RANGE;
            return zelvo::copyName(sfx.getProject().getPreset(presetIndex).getName(), nameBuffer, bufferSize);
        });
}

ZelvoErrorCode Zelvo_SFX_loadPreset(ZelvoObj* handle, int presetIndex) {
    return zelvo::withUnlockedEffect<SFX2Processor>(
        __func__, handle, [&](SFX2Processor& sfx, const juce::CriticalSection& engineLock) {
            return selectPreset(sfx, engineLock, presetIndex);
        });
}

ZelvoErrorCode Zelvo_SFX_getLoadedPreset(ZelvoObj* handle, int* indexOut) {
    return zelvo::queryEffect<SFX2Processor>(__func__, handle, indexOut,
                                             [](const SFX2Processor& sfx) { return sfx.getSelection(); });
}
