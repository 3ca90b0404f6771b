#include "modules/lr/LrSwitchProcessor.h"

#include "zdsp/modules/lr/lr.h"

lr_dspProcessor::lr_dspProcessor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : Processor(assets, {.typeName = "lr_dsp",
                         .factory = {zdsp_lr_get_memory_size, zdsp_lr_init},
                         .enableBlob = zdsp::lr::k_enable_blob,
                         .stateBlob = zdsp::lr::k_enable_blob}) {
    if (buildIndex)
        buildParameterIndex();
}

void lr_dspProcessor::declareParams() {
    addBoolParam(kEnabled, "isEnabled", enabled_);
    auto& mode = addIntParam(kSwitch, "switch", mode_, zdsp::lr::k_mode_pass, zdsp::lr::k_mode_mono);
    addFloatParam(kFadeLength, "fadeLength", fadeSeconds_, 0.01f, 1.0f);
    moduleParameters_.addParam(zdsp::lr::k_param_mode, &mode);
    endParamsUpdate();
}

void lr_dspProcessor::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex == kSwitch)
        pushMode();
    else if (paramIndex == kFadeLength)
        pushFadeLength();
    else
        enabledChanged();
}

bool lr_dspProcessor::applyModuleParameter(const ModuleParameter& record, float value) {
    const bool accepted = Processor::applyModuleParameter(record, value);
    if (accepted)
        setAllParamsChangedFlag(true, true);
    return accepted;
}

void lr_dspProcessor::pushState() {
    // The length goes first: once a fade has begun, a new length would make the mix jump.
    pushFadeLength();
    pushMode();
}

void lr_dspProcessor::pushMode() {
    setModuleParam(zdsp::lr::k_mode_blob, zdsp::Bytes::of(mode_));
}

void lr_dspProcessor::pushFadeLength() {
    setModuleParam(zdsp::lr::k_fade_time_blob, zdsp::Bytes::of(fadeSeconds_));
}
