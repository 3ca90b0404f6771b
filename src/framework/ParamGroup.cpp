/*
 * Builds the parameter tree and walks it for saving, loading, resetting and change tracking.
 * Declaration runs top down: a sub-group is linked to its parent and owner before it declares its
 * own content. Loading takes two passes, as readFromXml stages values through the tree and an
 * apply operation then commits them between each group's begin and end hooks. The changed flag
 * ties these paths together: it spreads upwards when set and downwards when cleared.
 */
#include "framework/ParamGroup.h"

#include "framework/ParamContainer.h"
#include "framework/PluginProcessor.h"
#include "support/RegularFile.h"
#include "support/xml/GuardedXml.h"

#include <algorithm>

namespace PluginParameters {
namespace {

constexpr int kPresetLineWrap = 60;

// Callers pass their own __LINE__, since one taken in here would name this function and not the
// misuse.
void logMisuse(int line, const juce::String& text) {
    juce::Logger::writeToLog(__FILE__ ":" + juce::String(line) + "::" + text);
}

/// The first of "name", "name:2", "name:3", ... that no sibling has.
template <class Sibling>
juce::String uniqueXmlName(const juce::String& name, const std::vector<Sibling*>& siblings) {
    juce::String candidate = name;
    // Captures `candidate` by reference, so each round of the loop tests the name just built.
    const auto hasCandidate = [&](const Sibling* sibling) { return sibling->getXmlName() == candidate; };
    // Suffixed names count as taken too: beside "gain" and "gain:2", another "gain" becomes
    // "gain:3".
    for (int number = 2; std::any_of(siblings.begin(), siblings.end(), hasCandidate); ++number)
        candidate = name + ":" + juce::String(number);
    return candidate;
}

} // namespace

void ParamGroup::addParam(int index, Param& param, bool ensureUniqueName) {
    // The index must equal the current count, which keeps params_[index] in step with the
    // subclass's enumeration. A repeated or skipped index leaves the parameter unlinked, though
    // createParam still owns it and returns it.
    if (index != getNumParams()) {
        logMisuse(__LINE__,
                  "You are not adding the parameters in the same order that you enumerated their indexes.");
        return;
    }
    param.group_ = this;
    param.indexInGroup_ = index;
    // The list does not hold this parameter yet, so it cannot collide with its own name.
    if (ensureUniqueName)
        param.xmlName_ = uniqueXmlName(param.getName(), params_);
    // A group outside a processor's tree has no owner, and its parameters are then known to the
    // group alone.
    if (owner_ != nullptr)
        owner_->enlist(param);
    params_.push_back(&param);
}

void ParamGroup::addGroup(int index, ParamGroup& group) {
    // A refused sub-group stays without parent and owner, and its declareParams does not run.
    if (index != getNumGroups()) {
        logMisuse(
            __LINE__,
            "You are not adding the parameter groups in the same order that you enumerated their indexes.");
        return;
    }
    // The owner has to be in place before declareParams below: the nested addParam and addGroup
    // calls read it from this group, and with null the parameters would not be enlisted.
    group.owner_ = owner_;
    group.parent_ = this;
    group.indexInParent_ = index;
    // Compared with sibling groups only, so a parameter and a sub-group may share a name; one is
    // an attribute, the other a child element.
    group.xmlName_ = uniqueXmlName(group.name_, groups_);
    group.declareParams();
    groups_.push_back(&group);
}

BoolParam& ParamGroup::addBoolParam(int index, const juce::String& name, bool& variable,
                                    ParamOptions options) {
    return createParam<BoolParam>(index, name, variable, options);
}

FloatParam& ParamGroup::addFloatParam(int index, const juce::String& name, float& variable, float minimum,
                                      float maximum, ParamOptions options) {
    return createParam<FloatParam>(index, name, variable, options, minimum, maximum);
}

LogFloatParam& ParamGroup::addLogFloatParam(int index, const juce::String& name, float& variable,
                                            float minimum, float maximum, ParamOptions options) {
    return createParam<LogFloatParam>(index, name, variable, options, minimum, maximum);
}

StringParam& ParamGroup::addStringParam(int index, const juce::String& name, juce::String& variable,
                                        ParamOptions options) {
    return createParam<StringParam>(index, name, variable, options);
}

template <class Container, class... Arguments>
Container& ParamGroup::createContainer(int index, const Arguments&... arguments) {
    auto* container = new Container(arguments...);
    // Ownership is taken first because addGroup stores a raw pointer. The returned reference
    // therefore stays valid while this group lives, even if addGroup refuses the index; such a
    // container has no elements.
    ownedGroups_.push_back(std::unique_ptr<ParamGroup>(container));
    addGroup(index, *container);
    return *container;
}

FloatParamArray& ParamGroup::addFloatParamArray(int index, const juce::String& name, std::span<float> values,
                                                float minimum, float maximum, ActiveElements active,
                                                ParamOptions options) {
    return createContainer<FloatParamArray>(index, name, values, active, options, minimum, maximum);
}

LogFloatParamArray& ParamGroup::addLogFloatParamArray(int index, const juce::String& name,
                                                      std::span<float> values, float minimum, float maximum,
                                                      ActiveElements active, ParamOptions options) {
    return createContainer<LogFloatParamArray>(index, name, values, active, options, minimum, maximum);
}

BoolParamArray& ParamGroup::addBoolParamArray(int index, const juce::String& name, std::span<bool> values,
                                              ActiveElements active, ParamOptions options) {
    return createContainer<BoolParamArray>(index, name, values, active, options);
}

StringParamArray& ParamGroup::addStringParamArray(int index, const juce::String& name,
                                                  std::span<juce::String> values, ActiveElements active,
                                                  ParamOptions options) {
    return createContainer<StringParamArray>(index, name, values, active, options);
}

// The container copies the row pointers, so the array behind `rows` may be temporary. The storage
// they point to must outlive the group and hold at least `numColumns` values per row.
FloatParamMatrix& ParamGroup::addFloatParamMatrix(int index, const juce::String& name,
                                                  std::span<float* const> rows, int numColumns, float minimum,
                                                  float maximum, ActiveElements active,
                                                  ParamOptions options) {
    return createContainer<FloatParamMatrix>(index, name, rows, numColumns, active, options, minimum,
                                             maximum);
}

BoolParamMatrix& ParamGroup::addBoolParamMatrix(int index, const juce::String& name,
                                                std::span<bool* const> rows, int numColumns,
                                                ActiveElements active, ParamOptions options) {
    return createContainer<BoolParamMatrix>(index, name, rows, numColumns, active, options);
}

StringParamMatrix& ParamGroup::addStringParamMatrix(int index, const juce::String& name,
                                                    std::span<juce::String* const> rows, int numColumns,
                                                    ActiveElements active, ParamOptions options) {
    return createContainer<StringParamMatrix>(index, name, rows, numColumns, active, options);
}

Param* ParamGroup::checkedParam(int index) const {
    if (juce::isPositiveAndBelow(index, getNumParams()))
        return params_[index];
    logMisuse(__LINE__, "Param index out of bounds: " + juce::String(index) +
                            " in ParamGroup with XML name: " + xmlName_);
    return nullptr;
}

// Unlike checkedParam, answers a bad index with null and no log entry.
ParamGroup* ParamGroup::getGroup(int index) const {
    return juce::isPositiveAndBelow(index, getNumGroups()) ? groups_[index] : nullptr;
}

void ParamGroup::logWrongParamType() {
    logMisuse(__LINE__, "You are trying to fetch a parameter with another type...");
}

void ParamGroup::logWrongGroupType() {
    logMisuse(__LINE__, "You are trying to fetch a ParamGroup of another type...");
}

// A plain group filters just the notifying reset. resetToDefaults runs as Operation::update and so
// also reaches parameters that presets do not hold.
bool ParamGroup::covers(const Param& param, Operation operation) const {
    return operation != Operation::resetNotifying || param.isStoredIn(XmlMode::preset);
}

// Parameters of this group come first and pass through `covers`. Sub-groups are handed over
// unfiltered; the callbacks call their virtual methods, where each group applies its own `covers`.
template <class OnParam, class OnGroup>
void ParamGroup::visit(Operation operation, bool recurse, OnParam onParam, OnGroup onGroup) {
    for (Param* param : params_)
        if (covers(*param, operation))
            onParam(*param);
    if (recurse)
        for (ParamGroup* group : groups_)
            onGroup(*group);
}

// Frames nest: for a parent with one child the order is parent begin, child begin, child end,
// parent end.
template <class OnParam, class OnGroup>
void ParamGroup::update(Operation operation, bool recurse, bool leavesChanged, OnParam onParam,
                        OnGroup onGroup) {
    beginParamsUpdate();
    visit(operation, recurse, onParam, onGroup);
    // Set after the walk, so it overrides what the walk did to the flag, and before the end hook,
    // which then sees the final state.
    setChanged(leavesChanged);
    endParamsUpdate();
}

// `element` must not be null here, unlike in readFromXml. Only the outermost call can write
// straight into it; sub-groups get a child element each.
void ParamGroup::writeToXml(juce::XmlElement* element, bool intoChild, bool recurse, XmlMode mode) {
    juce::XmlElement* target = intoChild ? element->createNewChildElement(xmlName_) : element;
    visit(
        Operation::write, recurse, [&](Param& param) { param.writeToXml(*target, mode); },
        [&](ParamGroup& group) { group.writeToXml(target, true, true, mode); });
}

void ParamGroup::readFromXml(const juce::XmlElement* element, bool recurse, XmlMode mode) {
    if (element == nullptr)
        return;
    // Does not ask `covers`, so the inactive elements of an array are staged too. The limit takes
    // effect when the values are applied.
    for (Param* param : params_)
        param->readFromXml(element, mode);
    if (recurse)
        for (ParamGroup* group : groups_)
            group->readFromXml(element->getChildByName(group->xmlName_), true, mode);
}

bool ParamGroup::savePresetFile(const juce::File& file, bool recurse, juce::StringRef dtd) {
    // The root element stands for this group itself, hence the write without a further child. Its
    // tag is what loadPresetFile checks.
    juce::XmlElement root(xmlName_);
    writeToXml(&root, false, recurse, XmlMode::preset);

    juce::XmlElement::TextFormat format;
    format.dtd = dtd;
    format.lineWrapLength = kPresetLineWrap;
    // A failed write returns before the flag is cleared, so the group still counts as changed.
    if (!root.writeTo(file, format))
        return false;
    setChanged(false);
    return true;
}

// Stages values only. The variables and the changed flag keep their state until the caller runs
// one of the apply operations.
bool ParamGroup::loadPresetFile(const juce::File& file) {
    const auto content = zelvo::readRegularFile(file.getFullPathName().toStdString());
    const auto root = content ? zelvo::parseXml(content->data(), content->size()) : nullptr;
    // These failures share one log entry and return before anything is staged. The tag is the
    // unique XML name, so a preset saved from "band" is refused by its sibling "band:2".
    if (root == nullptr || root->getTagName() != xmlName_) {
        logMisuse(__LINE__, "Error reading preset file. Tag name doesn't match the name of the ParamGroup");
        return false;
    }
    readFromXml(root.get(), true, XmlMode::preset);
    return true;
}

// A file that does not exist counts as failure, not as already deleted.
bool ParamGroup::deletePresetFile(const juce::File& file) {
    return file.exists() && file.moveToTrash();
}

// moveFileTo replaces a file that already has the new name, so a caller who wants to keep it must
// check first.
bool ParamGroup::renamePresetFile(const juce::File& file, const juce::File& newFile) {
    return file.exists() && file.moveFileTo(newFile);
}

// Tells neither the host nor the listeners. The flag ends up false because the group now matches
// what was loaded.
void ParamGroup::applyLoadedValues(bool recurse) {
    update(
        Operation::update, recurse, false, [](Param& param) { param.commitLoadedValue(); },
        [](ParamGroup& group) { group.applyLoadedValues(true); });
}

// The group's own flag ends up false whatever `markChanged` says, since `update` sets it last.
void ParamGroup::applyLoadedValuesNotifying(bool notifyUnchanged, bool markChanged, bool recurse) {
    update(
        Operation::update, recurse, false,
        [&](Param& param) { param.applyLoadedValue(notifyUnchanged, markChanged); },
        [&](ParamGroup& group) { group.applyLoadedValuesNotifying(notifyUnchanged, markChanged, true); });
}

// Leaves the group marked as changed, because the defaults need not match the last load or save.
void ParamGroup::resetToDefaults(bool recurse) {
    update(
        Operation::update, recurse, true, [](Param& param) { param.restoreDefault(); },
        [](ParamGroup& group) { group.resetToDefaults(true); });
}

void ParamGroup::resetToDefaultsNotifying(bool notifyUnchanged, bool markChanged, bool recurse) {
    update(
        Operation::resetNotifying, recurse, true,
        [&](Param& param) { param.resetToDefault(notifyUnchanged, markChanged); },
        [&](ParamGroup& group) { group.resetToDefaultsNotifying(notifyUnchanged, markChanged, true); });
}

void ParamGroup::setChanged(bool changed) {
    // The exchange yields the old flag, so a repeated call stops here. The hook thus runs once per
    // flip, and the spread ends at the first group already in the wanted state.
    if (std::exchange(changed_, changed) == changed)
        return;
    // Runs before the spread, so an override that looks at a parent or sub-group may still see the
    // old flag there.
    changedStateChanged();
    // With a root and its "band" both set, clearing the root clears both, while clearing "band"
    // leaves the root set, as a sibling may still hold changes.
    if (!changed) {
        for (ParamGroup* group : groups_)
            group->setChanged(false);
    } else if (parent_ != nullptr) {
        parent_->setChanged(true);
    }
}

// Sets the parameters' own flags, not the group's. In an array of 8 with an active count of 3,
// only elements 0 to 2 are touched.
void ParamGroup::setAllParamsChangedFlag(bool changed, bool recurse) {
    visit(
        Operation::flag, recurse, [&](Param& param) { param.setChanged(changed); },
        [&](ParamGroup& group) { group.setAllParamsChangedFlag(changed, true); });
}

// Reports inactive elements as well, since it bypasses `covers`, and does not frame the run with
// the begin and end hooks.
void ParamGroup::notifyAllParams(bool callHooks, bool recurse, ChangeSource source) {
    for (Param* param : params_)
        param->notifyOwner(callHooks, source);
    if (recurse)
        for (ParamGroup* group : groups_)
            group->notifyAllParams(callHooks, true, source);
}

// Climbs one level only. A change of parameter 2 in sub-group 1 gives paramChanged(2) here and
// subGroupParamChanged(1, 2) in the parent; a grandparent hears nothing unless the parent's
// override passes it on. An array is itself a sub-group, so its owner learns of element changes
// through the second call.
void ParamGroup::callChangeHooks(int paramIndex, ChangeSource source) {
    paramChanged(paramIndex, source);
    if (parent_ != nullptr)
        parent_->subGroupParamChanged(indexInParent_, paramIndex, source);
}

} // namespace PluginParameters
