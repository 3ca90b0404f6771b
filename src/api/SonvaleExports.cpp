/// The exported functions of the correction filter.

#include "api/EffectFrame.h"
#include "config/document/EncipheredXml.h"
#include "effects/sonvale/SonvaleProcessor.h"

#include <functional>

using namespace zelvo;

namespace {

ZelvoErrorCode loadEncipheredFilter(SonvaleProcessor& sonvale, const juce::CriticalSection& engineLock,
                                    const void* data, size_t size) {
    juce::MemoryInputStream stream(data, size, false);
    const auto root = readEncipheredXml(&stream);
    if (root == nullptr)
        throw ZelvoException(ZELVO_ERROR_PARAMETER);
    const bool loaded =
        root->getTagName().equalsIgnoreCase("zelvo") && sonvale.loadCustomFilter(*root, engineLock);
    return loaded ? ZELVO_OK : ZELVO_ERROR_FAILED;
}

} // namespace

ZelvoErrorCode Zelvo_Sonvale_setEnable(ZelvoObj* handle, int enable) {
    return setEffectEnable<SonvaleProcessor>(__func__, handle, enable);
}

ZelvoErrorCode Zelvo_Sonvale_getEnable(ZelvoObj* handle, int* enableOut) {
    return getEffectEnable<SonvaleProcessor>(__func__, handle, enableOut);
}

ZelvoErrorCode Zelvo_Sonvale_getNumberOfFilters(ZelvoObj* handle, int* countOut) {
    return queryEffect<SonvaleProcessor>(__func__, handle, countOut,
                                         std::mem_fn(&SonvaleProcessor::getNumberOfFilters));
}

ZelvoErrorCode Zelvo_Sonvale_enumFilters(ZelvoObj* handle, int filterIndex, char* nameBuffer,
                                         int bufferSize) {
    if (nameBuffer == nullptr)
        return ZELVO_ERROR_PARAMETER;
    return withEffect<SonvaleProcessor>(
        __func__, handle, [&](const SonvaleProcessor& sonvale) -> ZelvoErrorCode {
            if (!juce::isPositiveAndBelow(filterIndex, sonvale.getNumberOfFilters()))
                return ZELVO_ERROR_INDEX_OUT_OF_RANGE;
            return copyName(sonvale.enumFilters(filterIndex), nameBuffer, bufferSize);
        });
}

ZelvoErrorCode Zelvo_Sonvale_loadFilter(ZelvoObj* handle, int filterIndex) {
    return withUnlockedEffect<SonvaleProcessor>(
        __func__, handle, [&](SonvaleProcessor& sonvale, const auto& engineLock) {
            {
                // A host that repeats its choice does not restart the filter.
                const juce::ScopedLock lock(engineLock);
                if (sonvale.isFilterInForce(filterIndex))
                    return ZELVO_OK;
            }
            if (sonvale.loadFilter(filterIndex, engineLock) == 0)
                return ZELVO_OK;
            // A host may hand back whatever Zelvo_Sonvale_getLoadedFilter gave it, even -1.
            const juce::ScopedLock lock(engineLock);
            return filterIndex == sonvale.getLoadedFilter() ? ZELVO_OK : ZELVO_ERROR_INDEX_OUT_OF_RANGE;
        });
}

ZelvoErrorCode Zelvo_Sonvale_getLoadedFilter(ZelvoObj* handle, int* indexOut) {
    return queryEffect<SonvaleProcessor>(__func__, handle, indexOut,
                                         std::mem_fn(&SonvaleProcessor::getLoadedFilter));
}

ZelvoErrorCode Zelvo_Sonvale_loadCustomFilter(ZelvoObj* handle, int size, const void* data) {
    const auto load = [&](SonvaleProcessor& sonvale,
                          const juce::CriticalSection& engineLock) -> ZelvoErrorCode {
        if (size < 0)
            return ZELVO_ERROR_PARAMETER;
        if (size > 0 && data != nullptr)
            return loadEncipheredFilter(sonvale, engineLock, data, static_cast<size_t>(size));
        const juce::ScopedLock lock(engineLock);
        sonvale.clearCustomFilter();
        return ZELVO_OK;
    };
    return withUnlockedEffect<SonvaleProcessor>(__func__, handle, load, Refusal::logged);
}
