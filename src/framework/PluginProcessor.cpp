#include "framework/PluginProcessor.h"

namespace PluginParameters {

void PluginProcessor::buildParameterIndex() {
    owner_ = this;
    declareParams();
}

void PluginProcessor::enlist(Param& param) {
    param.owner_ = this;
    if (param.isHostVisible()) {
        param.tableIndex_ = static_cast<int>(hostParams_.size());
        hostParams_.push_back(&param);
    } else {
        param.tableIndex_ = numInternalParams_++;
    }
}

Param* PluginProcessor::findHostParam(int index) const {
    return juce::isPositiveAndBelow(index, hostParams_.size()) ? hostParams_[index] : nullptr;
}

const juce::String PluginProcessor::getParameterName(int index) {
    const Param* param = findHostParam(index);
    if (param == nullptr)
        return {};
    juce::String name = param->getXmlName();
    for (const ParamGroup* group = param->group_; group != this; group = group->parent_)
        if (group->prefixesHostNames_)
            name = group->getXmlName() + "_" + name;
    return name;
}

float PluginProcessor::getParameter(int index) {
    Param* param = findHostParam(index);
    return param != nullptr ? param->getValue() : 0.0f;
}

void PluginProcessor::setParameter(int index, float normalised) {
    Param* param = findHostParam(index);
    if (param == nullptr)
        return;
    if (setAndCallHooks(*param, normalised, ChangeSource::host))
        param->setChanged(true);
    else if (param->notifyUnchanged_)
        param->group_->callChangeHooks(param->getIndexInGroup(), ChangeSource::host);
    param->tellListeners(ChangeSource::internal);
}

void PluginProcessor::applyParamChange(Param& param, float normalised, ChangeSource source, ChangeMode mode,
                                       Mark mark) {
    if (param.isHostVisible())
        announceToHost(param, normalised);

    bool changed = true;
    if (mode == ChangeMode::set)
        changed = setAndCallHooks(param, normalised, source);
    else if (mode == ChangeMode::reportAsChanged)
        param.group_->callChangeHooks(param.getIndexInGroup(), source);

    if (mark == Mark::always || (mark == Mark::ifChanged && changed))
        param.setChanged(true);
    param.tellListeners(source);
}

void PluginProcessor::announceToHost(Param& param, float normalised) {
    if (param.usesGestures_)
        param.beginChangeGesture();
    sendParamChangeMessageToListeners(param.getTableIndex(), normalised);
    if (param.usesGestures_)
        param.endChangeGesture();
}

bool PluginProcessor::setAndCallHooks(Param& param, float normalised, ChangeSource source) {
    if (!param.setValue(normalised))
        return false;
    if (param.isStoredIn(XmlMode::preset))
        param.group_->setChanged(true);
    param.group_->callChangeHooks(param.getIndexInGroup(), source);
    return true;
}

} // namespace PluginParameters
