/// Arrays and matrices of like parameters over the owner's storage. A container is a sub-group whose
/// parameters are named by position: "2" in an array, "1:2" for row 1, column 2 of a matrix.
#pragma once

#include "framework/ParamGroup.h"

#include <array>
#include <type_traits>

namespace PluginParameters {

/// Decides which elements an operation covers. An array is a matrix of one row.
class ParamContainer : public ParamGroup {
public:
    /// Whether applying and resetting leave the inactive elements alone; on from the start.
    void setLimitToActive(bool limit) { limitToActive_ = limit; }

protected:
    ParamContainer(const juce::String& name, Shape shape, int numRows, int numColumns, ActiveElements active)
        : ParamGroup(name), shape_(shape), numRows_(numRows), numColumns_(numColumns), active_(active) {}

    int getNumColumns() const { return numColumns_; }
    int getNumElements() const { return numRows_ * numColumns_; }
    juce::String getElementName(int index) const;

private:
    bool covers(const Param& element, Operation operation) const final;

    Shape shape_;
    int numRows_;
    int numColumns_;
    ActiveElements active_;
    bool limitToActive_ = true;
};

template <class Element, Shape kShape>
class TypeParamContainer final : public ParamContainer {
public:
    using Value = typename Element::Value;

    /// The range applies to floats only.
    TypeParamContainer(const juce::String& name, std::span<Value> values, ActiveElements active,
                       ParamOptions options, float minimum = 0.0f, float maximum = 1.0f)
        : TypeParamContainer(name, std::array{values.data()}, static_cast<int>(values.size()), active,
                             options, minimum, maximum) {}

    TypeParamContainer(const juce::String& name, std::span<Value* const> rows, int numColumns,
                       ActiveElements active, ParamOptions options, float minimum = 0.0f,
                       float maximum = 1.0f)
        : ParamContainer(name, kShape, static_cast<int>(rows.size()), numColumns, active),
          rows_(rows.begin(), rows.end()), options_{options.hostVisible, options.stored, false},
          minimum_(minimum), maximum_(maximum) {}

    /// Matrices count row by row.
    Element* getElement(int index) const { return getTypedParam<Element>(index); }

    void declareParams() override {
        for (int index = 0; index < getNumElements(); ++index) {
            Value& variable = rows_[index / getNumColumns()][index % getNumColumns()];
            if constexpr (std::is_floating_point_v<Value>)
                createParam<Element>(index, getElementName(index), variable, options_, minimum_, maximum_);
            else
                createParam<Element>(index, getElementName(index), variable, options_);
        }
    }

private:
    std::vector<Value*> rows_;
    ParamOptions options_;
    float minimum_;
    float maximum_;
};

} // namespace PluginParameters
