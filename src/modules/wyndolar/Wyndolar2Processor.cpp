#include "modules/wyndolar/Wyndolar2Processor.h"

#include "zdsp/modules/wyndolar/wyndolar.h"

using namespace zdsp::wyndolar;

Wyndolar2Processor::Wyndolar2Processor(IZelvoPluginProcessorAssets* assets, bool buildIndex)
    : StateProcessor(assets,
                     {.typeName = "Wyndolar2",
                      .factory = {zdsp_wyndolar_get_memory_size, zdsp_wyndolar_init},
                      .enableBlob = k_enable_blob,
                      .stateBlob = k_state_blob},
                     {}),
      filter_(*this, k_filter_blob) {
    if (!buildIndex)
        return;
    buildParameterIndex();
    registerModuleParameters();
}

void Wyndolar2Processor::declareParams() {
    addGroup(0, stateGroup_);
    addBoolParam(kEnabled, "enabled", enabled_);
    filter_.declareParam(kFilterPath);
}

/// Under the parameters' own names, not the module's.
void Wyndolar2Processor::registerModuleParameters() {
    const ParamGroup& gains = *stateGroup_.getGroup(State::kGain);
    moduleParameters_.addParam(k_param_balance, stateGroup_.checkedParam(State::kBalance));
    moduleParameters_.addParam(k_param_mimo_enabled, stateGroup_.checkedParam(State::kMimoEnabled));
    moduleParameters_.addParam(k_param_center_left_gain, gains.checkedParam(Gain::kCenterLeft));
    moduleParameters_.addParam(k_param_center_right_gain, gains.checkedParam(Gain::kCenterRight));
    moduleParameters_.addParam(k_param_side_gain, gains.checkedParam(Gain::kSide));
    moduleParameters_.addParam(k_param_ambience_gain, gains.checkedParam(Gain::kAmbience));
}

void Wyndolar2Processor::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex == kEnabled)
        enabledChanged();
    else
        loadMimoFilter();
    updateLatency();
}

void Wyndolar2Processor::subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) {
    if (source != ChangeSource::internal)
        Processor::subGroupParamChanged(subGroupIndex, paramIndex, source);
}

void Wyndolar2Processor::endParamsUpdate() {
    loadMimoFilter();
    Processor::endParamsUpdate();
}

bool Wyndolar2Processor::applyModuleParameter(const ModuleParameter& record, float value) {
    const bool applied = Processor::applyModuleParameter(record, value);
    if (applied)
        setAllParamsChangedFlag(true, true);
    return applied;
}

void Wyndolar2Processor::getDefaultResources(ResourceMap& resources) {
    Processor::getDefaultResources(resources);
    filter_.addTo(resources);
}
