/// The exported functions of the graphic equalizer.

#include "api/EffectFrame.h"
#include "effects/equalizer/EqualizerProcessor.h"

#include <cmath>
#include <functional>

using namespace zelvo;
using PluginParameters::FloatParam;

namespace {

/// Null, and logged, for a band that does not exist.
FloatParam* bandParam(const EqualizerProcessor& equalizer, EqualizerProcessor::Group group, int band) {
    return equalizer.getGroup(group)->getTypedParam<FloatParam>(band);
}

/// Stores what `getter` gives for one band's parameter.
template <class Value>
ZelvoErrorCode queryBand(const char* function, const ZelvoObj* handle, EqualizerProcessor::Group group,
                         int band, Value* out, auto getter) {
    if (out == nullptr)
        return ZELVO_ERROR_PARAMETER;
    return withEffect<EqualizerProcessor>(function, handle, [&](const EqualizerProcessor& equalizer) {
        const FloatParam* param = bandParam(equalizer, group, band);
        if (param == nullptr)
            return ZELVO_ERROR_INDEX_OUT_OF_RANGE;
        *out = static_cast<Value>((param->*getter)());
        return ZELVO_OK;
    });
}

} // namespace

ZelvoErrorCode Zelvo_MultiBandEQ_setEnable(ZelvoObj* handle, int enable) {
    return setEffectEnable<EqualizerProcessor>(__func__, handle, enable);
}

ZelvoErrorCode Zelvo_MultiBandEQ_getEnable(ZelvoObj* handle, int* enableOut) {
    return getEffectEnable<EqualizerProcessor>(__func__, handle, enableOut);
}

ZelvoErrorCode Zelvo_MultiBandEQ_getNumberOfPresets(ZelvoObj* handle, int* countOut) {
    return queryEffect<EqualizerProcessor>(__func__, handle, countOut,
                                           std::mem_fn(&EqualizerProcessor::getNumberOfPresets));
}

ZelvoErrorCode Zelvo_MultiBandEQ_enumPresets(ZelvoObj* handle, int presetIndex, char* nameBuffer,
                                             int bufferSize) {
    return withEffect<EqualizerProcessor>(__func__, handle, [&](const EqualizerProcessor& equalizer) {
        const juce::String name = equalizer.enumPresets(presetIndex);
        return name.isEmpty() ? ZELVO_ERROR_INDEX_OUT_OF_RANGE : copyName(name, nameBuffer, bufferSize);
    });
}

ZelvoErrorCode Zelvo_MultiBandEQ_loadPreset(ZelvoObj* handle, int presetIndex) {
    return withUnlockedEffect<EqualizerProcessor>(
        __func__, handle, [&](EqualizerProcessor& equalizer, const auto& engineLock) {
            return equalizer.loadPreset(presetIndex, engineLock) ? ZELVO_OK : ZELVO_ERROR_INDEX_OUT_OF_RANGE;
        });
}

ZelvoErrorCode Zelvo_MultiBandEQ_getLoadedPreset(ZelvoObj* handle, int* indexOut) {
    return queryEffect<EqualizerProcessor>(__func__, handle, indexOut,
                                           std::mem_fn(&EqualizerProcessor::getLoadedPreset));
}

ZelvoErrorCode Zelvo_MultiBandEQ_setLevel(ZelvoObj* handle, int band, float level) {
    return withEffect<EqualizerProcessor>(__func__, handle, [&](EqualizerProcessor& equalizer) {
        if (std::isnan(level))
            return ZELVO_ERROR_PARAMETER;
        FloatParam* gain = bandParam(equalizer, EqualizerProcessor::kBandGains, band);
        if (gain == nullptr)
            return ZELVO_ERROR_INDEX_OUT_OF_RANGE;
        setPlainValue(*gain, level);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_MultiBandEQ_getLevel(ZelvoObj* handle, int band, float* levelOut) {
    return queryBand(__func__, handle, EqualizerProcessor::kBandGains, band, levelOut, &FloatParam::get);
}

ZelvoErrorCode Zelvo_MultiBandEQ_getMinLevel(ZelvoObj* handle, float* levelOut) {
    return queryBand(__func__, handle, EqualizerProcessor::kBandGains, 0, levelOut, &FloatParam::getMin);
}

ZelvoErrorCode Zelvo_MultiBandEQ_getMaxLevel(ZelvoObj* handle, float* levelOut) {
    return queryBand(__func__, handle, EqualizerProcessor::kBandGains, 0, levelOut, &FloatParam::getMax);
}

ZelvoErrorCode Zelvo_MultiBandEQ_zeroAllBands(ZelvoObj* handle) {
    return withEffect<EqualizerProcessor>(__func__, handle, [](EqualizerProcessor& equalizer) {
        for (int band = 0; band < EqualizerProcessor::kMaxBands; ++band)
            setPlainValue(*bandParam(equalizer, EqualizerProcessor::kBandGains, band), 0.0f);
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_MultiBandEQ_getNumberOfBands(ZelvoObj* handle, int* countOut) {
    return queryEffect<EqualizerProcessor>(__func__, handle, countOut,
                                           std::mem_fn(&EqualizerProcessor::getNumberOfBands));
}

ZelvoErrorCode Zelvo_MultiBandEQ_getBandCenterFrequency(ZelvoObj* handle, int band,
                                                        unsigned int* frequencyOut) {
    return queryBand(__func__, handle, EqualizerProcessor::kBandFrequencies, band, frequencyOut,
                     &FloatParam::get);
}
