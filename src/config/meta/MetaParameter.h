/// The values that describe meta parameters, the host's controls in [-1, 1], and their mappings to module
/// parameters.
#pragma once

#include <algorithm>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

struct MetaParameterId {
    constexpr explicit MetaParameterId(std::int32_t id) : value(id) {}

    /// As a filter, 0 selects every meta parameter.
    constexpr bool selects(std::int32_t id) const { return value == 0 || value == id; }

    std::int32_t value;
};

inline constexpr MetaParameterId kAllMetaParameters{0};

struct MetaParameterDefinition {
    MetaParameterDefinition(std::int32_t parameterId, std::string displayName, double initialValue = 0.0)
        : id(parameterId), defaultValue(static_cast<float>(std::clamp(initialValue, -1.0, 1.0))),
          name(std::move(displayName)) {}

    std::int32_t id;
    float defaultValue;
    std::string name;
};

/// What a mapping drives: one parameter of every processor with a module id.
struct MappingTarget {
    std::uint32_t moduleInstanceId;
    std::int32_t moduleParameterId;

    bool operator==(const MappingTarget&) const = default;
};

/// The identity of a mapping.
struct MappingKey {
    std::int32_t proxyParameterId;
    std::uint32_t moduleInstanceId;
    std::int32_t moduleParameterId;

    MappingTarget target() const { return {moduleInstanceId, moduleParameterId}; }
    auto operator<=>(const MappingKey&) const = default;
};

/// The points of a piecewise-linear curve: from the meta parameter's value to the value handed on.
using MappingCurve = std::map<float, float>;
