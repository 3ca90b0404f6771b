/// The parameters that a processor opens to meta-parameter mappings, by id. It turns a value in the
/// parameter's own units into an ordinary change, hooks included. The parameters are not owned.
#pragma once

#include "framework/ModuleParameter.h"
#include "framework/Param.h"

#include <map>
#include <vector>

class ModuleParameterMap {
public:
    /// Takes floats, bools and plain ints, and throws `std::runtime_error` for anything else. The record
    /// gets the parameter's own name unless one is given.
    void addParam(int id, PluginParameters::Param* param, const std::string& name = {});

    /// `value` is in decibels for a log-scaled float. False when the record's id is not registered.
    bool applyValue(const ModuleParameter& record, float value) const;

    /// In order of registration.
    const std::vector<ModuleParameter>& getParams() const { return records_; }

private:
    /// Of two parameters with one id, the earlier kind wins; within a kind, the later registration.
    enum class Kind { linearFloat, logFloat, boolean, integer };

    static Kind kindOf(PluginParameters::Param* param);

    std::map<std::pair<int, Kind>, PluginParameters::Param*> params_;
    std::vector<ModuleParameter> records_;
};
