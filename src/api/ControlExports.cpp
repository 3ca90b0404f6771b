/// The exported functions for presets, enable, volume and meta parameters.

#include "api/ExportFrame.h"
#include "api/PresetIndex.h"

#include <algorithm>
#include <cmath>

using namespace zelvo;

namespace {

/// -80 dB. The floor keeps the level that processors see finite.
constexpr float kMinVolume = 0.0001f;

} // namespace

ZelvoErrorCode Zelvo_getPresetIndexFromName(ZelvoObj* handle, const char* presetName, int* indexOut) {
    return withInstance(__func__, handle, [&](const Configuration& instance) {
        if (presetName == nullptr || indexOut == nullptr)
            return ZELVO_ERROR_PARAMETER;
        const auto name = juce::String::fromUTF8(presetName);
        // An unknown name leaves `*indexOut` unchanged, as it is written only once the name is
        // known to exist.
        if (!instance.hasPreset(name))
            return ZELVO_ERROR_NOT_AVAILABLE;
        *indexOut = presetIndexOf(instance, name);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_loadPreset(ZelvoObj* handle, int presetIndex) {
    return withInstance(__func__, handle, [&](Configuration& instance) {
        // The index is checked before it is turned into the name that `loadPreset` takes. A bad
        // index gives `ZELVO_ERROR_PARAMETER`, a preset that does not load gives
        // `ZELVO_ERROR_FAILED`.
        if (!isPresetIndex(instance, presetIndex))
            return ZELVO_ERROR_PARAMETER;
        return instance.loadPreset(presetNameAt(instance, presetIndex)) ? ZELVO_OK : ZELVO_ERROR_FAILED;
    });
}

ZelvoErrorCode Zelvo_getLoadedPreset(ZelvoObj* handle, int* indexOut) {
    return queryInstance(__func__, handle, indexOut, [](const Configuration& instance) {
        return presetIndexOf(instance, instance.getLoadedPresetName());
    });
}

ZelvoErrorCode Zelvo_setEnable(ZelvoObj* handle, int enable) {
    return withInstance(__func__, handle, [&](Configuration& instance) {
        // Any nonzero value enables, and `Zelvo_getEnable` answers with exactly 1 or 0, so a host
        // that sets 5 does not read 5 back.
        instance.getProcessorChain().setEnabled(enable != 0);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_getEnable(ZelvoObj* handle, int* enableOut) {
    return queryInstance(__func__, handle, enableOut, [](Configuration& instance) {
        return instance.getProcessorChain().isEnabled() ? 1 : 0;
    });
}

ZelvoErrorCode Zelvo_setVolume(ZelvoObj* handle, float volume) {
    return withInstanceReporting(handle, AbnormalCondition{__func__}, [&](Configuration& instance) {
        // The argument order matters: `std::max` returns its first argument unless that is less
        // than the second, so NaN passes through and is refused below, as is plus infinity.
        // Swapped, NaN would become 0.0001. The values 0, -3 and minus infinity are all raised to
        // 0.0001 and accepted.
        const float floored = std::max(volume, kMinVolume);
        if (!std::isfinite(floored))
            return ZELVO_ERROR_PARAMETER;
        instance.getProcessorChain().setVolume(floored);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_getVolume(ZelvoObj* handle, float* volumeOut) {
    return queryInstance(__func__, handle, volumeOut,
                         [](Configuration& instance) { return instance.getProcessorChain().getVolume(); });
}

ZelvoErrorCode Zelvo_setParameter(ZelvoObj* handle, int parameterId, float value) {
    // The reported name differs from that of the exported function, so `__func__` would change the
    // report. The handle is passed on only together with a reason.
    const auto report = [handle](const char* reason) {
        AbnormalCondition{"Zelvo_setMetaParameter", reason != nullptr ? handle : nullptr}(reason);
    };
    return withInstanceReporting(handle, report, [&](Configuration& instance) {
        return instance.getProcessorChain().setMetaParameter(parameterId, value) ? ZELVO_OK
                                                                                 : ZELVO_ERROR_FAILED;
    });
}

ZelvoErrorCode Zelvo_startDataDump(ZelvoObj* /*handle*/) {
    // The handle is not looked at, so a null one gets this same answer.
    return ZELVO_ERROR_NOT_AVAILABLE;
}
