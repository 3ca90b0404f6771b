/// A named tree of parameters, stored as one XML element: an attribute a parameter, a child a sub-group.
/// Misuse is logged and answered with null or false; nothing here throws or locks.
///
/// A class enumerates its parameters and its sub-groups, each from 0, and declares them in that order:
///
///     void Compressor::declareParams() {
///         addBoolParam(kBypass, "bypass", bypass_, {.hostVisible = false, .stored = Stored::nowhere});
///         addFloatParam(kThreshold, "thresholdDb", thresholdDb_, -60.0f, 0.0f);
///         addGroup(kSideChain, sideChain_);
///     }
#pragma once

#include "framework/TypeParam.h"

#include <memory>
#include <span>
#include <vector>

namespace PluginParameters {

/// Tells an array or a matrix how many of its elements are in use. The counts belong to the owner, who may
/// change them at any time; null stands for all.
struct ActiveElements {
    /// The elements of an array; the columns of a matrix.
    const int* count = nullptr;
    const int* rows = nullptr;
    /// Leaves the other elements out of the XML.
    bool skipInactive = false;
};

enum class Shape { array, matrix };

template <class Element, Shape>
class TypeParamContainer;

template <class T, class Map>
using FloatTypeParamArray = TypeParamContainer<FloatTypeParam<T, Map>, Shape::array>;
template <class T, class Map>
using FloatTypeParamMatrix = TypeParamContainer<FloatTypeParam<T, Map>, Shape::matrix>;
using FloatParamArray = FloatTypeParamArray<float, IdentityMap<float>>;
using LogFloatParamArray = FloatTypeParamArray<float, LogMap<float, 20>>;
using BoolParamArray = TypeParamContainer<BoolParam, Shape::array>;
using StringParamArray = TypeParamContainer<StringParam, Shape::array>;
using FloatParamMatrix = FloatTypeParamMatrix<float, IdentityMap<float>>;
using BoolParamMatrix = TypeParamContainer<BoolParam, Shape::matrix>;
using StringParamMatrix = TypeParamContainer<StringParam, Shape::matrix>;

class ParamGroup {
public:
    // So that groups outside this namespace can name them plainly.
    using ChangeSource = PluginParameters::ChangeSource;
    using Stored = PluginParameters::Stored;
    using XmlMode = PluginParameters::XmlMode;

    explicit ParamGroup(const juce::String& name) : name_(name), xmlName_(name) {}
    virtual ~ParamGroup() = default;
    ParamGroup(const ParamGroup&) = delete;
    ParamGroup& operator=(const ParamGroup&) = delete;

    // What a subclass supplies.

    /// Runs once: from `addGroup`, or for a root from `PluginProcessor::buildParameterIndex`.
    virtual void declareParams() = 0;
    /// One parameter of this group has changed. Loads and resets call `endParamsUpdate` instead.
    virtual void paramChanged(int /*paramIndex*/, ChangeSource) {}
    /// Follows `paramChanged` of a direct sub-group.
    virtual void subGroupParamChanged(int /*subGroupIndex*/, int /*paramIndex*/, ChangeSource) {}
    /// These two frame every load and reset, those of the sub-groups included.
    virtual void beginParamsUpdate() {}
    virtual void endParamsUpdate() {}
    /// `isChanged` has flipped.
    virtual void changedStateChanged() {}

    // Declaration. What these create belongs to the group; the variables must outlive it.

    BoolParam& addBoolParam(int index, const juce::String& name, bool& variable, ParamOptions = {});
    FloatParam& addFloatParam(int index, const juce::String& name, float& variable, float minimum,
                              float maximum, ParamOptions = {});
    /// For a linear amplitude that is normalised in decibels.
    LogFloatParam& addLogFloatParam(int index, const juce::String& name, float& variable, float minimum,
                                    float maximum, ParamOptions = {});
    StringParam& addStringParam(int index, const juce::String& name, juce::String& variable,
                                ParamOptions = {});

    template <class IntOrEnum>
    IntTypeParam<IntOrEnum>& addIntParam(int index, const juce::String& name, IntOrEnum& variable,
                                         int minimum, int maximum, ParamOptions options = {}) {
        return createParam<IntTypeParam<IntOrEnum>>(index, name, variable, options, minimum, maximum);
    }

    /// Arrays and matrices are sub-groups, and take a sub-group's index. See ParamContainer.h.
    FloatParamArray& addFloatParamArray(int index, const juce::String& name, std::span<float> values,
                                        float minimum, float maximum, ActiveElements = {}, ParamOptions = {});
    LogFloatParamArray& addLogFloatParamArray(int index, const juce::String& name, std::span<float> values,
                                              float minimum, float maximum, ActiveElements = {},
                                              ParamOptions = {});
    BoolParamArray& addBoolParamArray(int index, const juce::String& name, std::span<bool> values,
                                      ActiveElements = {}, ParamOptions = {});
    StringParamArray& addStringParamArray(int index, const juce::String& name, std::span<juce::String> values,
                                          ActiveElements = {}, ParamOptions = {});
    FloatParamMatrix& addFloatParamMatrix(int index, const juce::String& name, std::span<float* const> rows,
                                          int numColumns, float minimum, float maximum, ActiveElements = {},
                                          ParamOptions = {});
    BoolParamMatrix& addBoolParamMatrix(int index, const juce::String& name, std::span<bool* const> rows,
                                        int numColumns, ActiveElements = {}, ParamOptions = {});
    StringParamMatrix& addStringParamMatrix(int index, const juce::String& name,
                                            std::span<juce::String* const> rows, int numColumns,
                                            ActiveElements = {}, ParamOptions = {});

    /// These two add what the caller owns. A second sub-group "band" gets the XML name "band:2".
    void addParam(int index, Param& param, bool ensureUniqueName = true);
    void addGroup(int index, ParamGroup& group);

    // Access.

    int getNumParams() const { return static_cast<int>(params_.size()); }
    int getNumGroups() const { return static_cast<int>(groups_.size()); }
    Param* checkedParam(int index) const;
    ParamGroup* getGroup(int index) const;

    template <class TypedParam>
    TypedParam* getTypedParam(int index) const {
        Param* param = checkedParam(index);
        auto* typed = dynamic_cast<TypedParam*>(param);
        if (param != nullptr && typed == nullptr)
            logWrongParamType();
        return typed;
    }

    template <class TypedGroup>
    TypedGroup* getTypedGroup(int index) const {
        ParamGroup* group = getGroup(index);
        auto* typed = dynamic_cast<TypedGroup*>(group);
        if (group != nullptr && typed == nullptr)
            logWrongGroupType();
        return typed;
    }

    const juce::String& getGroupName() const { return name_; }
    const juce::String& getXmlName() const { return xmlName_; }
    ParamGroup* getParent() const { return parent_; }
    int getIndexInParent() const { return indexInParent_; }

    /// Whether the host names of the parameters below begin with this group's XML name; on from the start.
    void setPrefixesHostNames(bool prefix) { prefixesHostNames_ = prefix; }

    // Saving and loading. Reading only stages values, and one of the `apply` operations commits them.

    /// With `intoChild`, writes into a new child of `element` that is named after the group.
    virtual void writeToXml(juce::XmlElement* element, bool intoChild, bool recurse, XmlMode mode);
    /// A missing attribute stages the default; a missing element, here or for a sub-group, stages nothing.
    virtual void readFromXml(const juce::XmlElement* element, bool recurse, XmlMode mode);

    virtual bool savePresetFile(const juce::File& file, bool recurse = true, juce::StringRef dtd = {});
    virtual bool loadPresetFile(const juce::File& file);
    virtual bool deletePresetFile(const juce::File& file);
    virtual bool renamePresetFile(const juce::File& file, const juce::File& newFile);

    virtual void applyLoadedValues(bool recurse);
    virtual void applyLoadedValuesNotifying(bool notifyUnchanged, bool markChanged, bool recurse);
    virtual void resetToDefaults(bool recurse);
    /// Leaves alone what presets do not hold.
    virtual void resetToDefaultsNotifying(bool notifyUnchanged, bool markChanged, bool recurse);

    // Change tracking.

    /// Whether anything has changed since the last load or save.
    bool isChanged() const { return changed_; }
    /// True spreads to the enclosing groups, false to the sub-groups.
    void setChanged(bool changed);
    virtual void setAllParamsChangedFlag(bool changed, bool recurse);
    void notifyAllParams(bool callHooks, bool recurse, ChangeSource source);

protected:
    enum class Operation { flag, write, update, resetNotifying };

    /// Whether an operation on the whole group includes `param`.
    virtual bool covers(const Param& param, Operation operation) const;

    template <class TypedParam, class... Range>
    TypedParam& createParam(int index, const juce::String& name, typename TypedParam::Value& variable,
                            ParamOptions options, Range... range) {
        auto* param = new TypedParam(name, variable, range..., options);
        ownedParams_.push_back(std::unique_ptr<Param>(param));
        addParam(index, *param, options.uniqueName);
        return *param;
    }

private:
    friend class PluginProcessor;

    template <class Container, class... Arguments>
    Container& createContainer(int index, const Arguments&... arguments);

    template <class OnParam, class OnGroup>
    void visit(Operation operation, bool recurse, OnParam onParam, OnGroup onGroup);
    template <class OnParam, class OnGroup>
    void update(Operation operation, bool recurse, bool leavesChanged, OnParam onParam, OnGroup onGroup);

    void callChangeHooks(int paramIndex, ChangeSource source);
    static void logWrongParamType();
    static void logWrongGroupType();

    juce::String name_;
    juce::String xmlName_;
    bool changed_ = true;
    bool prefixesHostNames_ = true;

    PluginProcessor* owner_ = nullptr;
    ParamGroup* parent_ = nullptr;
    int indexInParent_ = 0;

    std::vector<Param*> params_;
    std::vector<ParamGroup*> groups_;
    std::vector<std::unique_ptr<Param>> ownedParams_;
    std::vector<std::unique_ptr<ParamGroup>> ownedGroups_;
};

} // namespace PluginParameters
