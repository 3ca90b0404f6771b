/// Describes a parameter that meta-parameter mappings can reach, by its processor's module id and its own id.
#pragma once

#include <string>

struct ModuleParameter {
    int id = 0;
    std::string name;
    /// In mapped units: decibels for a log-scaled float.
    float minimum = 0.0f;
    float maximum = 1.0f;

    /// What a lookup answers when it finds no record.
    static const ModuleParameter& empty() {
        static const ModuleParameter record;
        return record;
    }
};
