/*
 * Registers parameters under their id and kind, and applies mapped values to them. `addParam`
 * fills both the lookup map and the list of records; `applyValue` finds the parameter, normalises
 * the value over its range and sets it as a change from the UI.
 */
#include "framework/ModuleParameterMap.h"

#include "framework/TypeParam.h"

#include <stdexcept>

using namespace PluginParameters;

namespace {

// With a range of -60 to 0, -15 gives 0.75 and 6 is clamped to 1. A range without width gives 0
// instead of dividing by zero.
float normalise(const Param& param, float value) {
    const auto minimum = static_cast<float>(param.getMin());
    const auto maximum = static_cast<float>(param.getMax());
    return minimum == maximum ? 0.0f : std::clamp((value - minimum) / (maximum - minimum), 0.0f, 1.0f);
}

} // namespace

ModuleParameterMap::Kind ModuleParameterMap::kindOf(Param* param) {
    if (dynamic_cast<FloatParam*>(param) != nullptr)
        return Kind::linearFloat;
    if (dynamic_cast<LogFloatParam*>(param) != nullptr)
        return Kind::logFloat;
    if (dynamic_cast<BoolParam*>(param) != nullptr)
        return Kind::boolean;
    if (dynamic_cast<IntParam*>(param) != nullptr)
        return Kind::integer;
    throw std::runtime_error("Unsupported parameter type!");
}

void ModuleParameterMap::addParam(int id, Param* param, const std::string& name) {
    // Determined before anything is stored, so an unsupported type throws and leaves both
    // containers as they were.
    const Kind kind = kindOf(param);
    params_[{id, kind}] = param;
    records_.push_back({id, name.empty() ? param->getName().toStdString() : name,
                        static_cast<float>(param->getMin()), static_cast<float>(param->getMax())});
}

bool ModuleParameterMap::applyValue(const ModuleParameter& record, float value) const {
    // `linearFloat` is the lowest kind, so this finds the id's earliest kind. For an unregistered
    // id it lands on a higher id or the end, hence the check.
    const auto entry = params_.lower_bound({record.id, Kind::linearFloat});
    if (entry == params_.end() || entry->first.first != record.id)
        return false;

    const Kind kind = entry->first.second;
    Param& param = *entry->second;
    if (kind == Kind::boolean)
        param.setValueFromUi(value > 0.5f ? 1.0f : 0.0f);
    else
        param.setValueFromUi(normalise(param, kind == Kind::integer ? std::round(value) : value));
    return true;
}
