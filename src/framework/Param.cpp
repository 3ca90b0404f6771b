/*
 * Routes parameter changes to the owning processor, whose `applyParamChange` receives every one of
 * them. UI changes ask it to set a value, directly or through an undoable action, while loading,
 * resetting and notifying report a value that the parameter already holds. The source, mode and
 * mark passed along tell the owner where a change came from and how to treat it.
 */
#include "framework/Param.h"

#include "framework/PluginProcessor.h"
#include "framework/UndoActions.h"

#include <algorithm>

namespace PluginParameters {
namespace {

ChangeMode reportMode(bool callHooks) {
    return callHooks ? ChangeMode::reportAsChanged : ChangeMode::report;
}

} // namespace

Param::Param(const juce::String& name, ParamOptions options)
    : name_(name), xmlName_(name), hostVisible_(options.hostVisible), stored_(options.stored) {}

bool Param::isStoredIn(XmlMode mode) const {
    return stored_ == Stored::everywhere ||
           stored_ == (mode == XmlMode::state ? Stored::inState : Stored::inPresets);
}

void Param::applyLoadedValue(bool notifyUnchanged, bool markChanged) {
    if (takesPartInBulkUpdates())
        reportBulkUpdate(commitLoadedValue(), stagedNormalised_, notifyUnchanged, markChanged);
}

void Param::resetToDefault(bool notifyUnchanged, bool markChanged) {
    if (!takesPartInBulkUpdates())
        return;
    // Restored before `getValue` is read below, so the owner is told the default and not the value
    // it replaced.
    const bool changed = restoreDefault();
    reportBulkUpdate(changed, getValue(), notifyUnchanged, markChanged);
}

// The changed flag is only ever raised here, never cleared. `markChanged` raises it even for an
// equal value but does not by itself notify the owner; that takes a real change or
// `notifyUnchanged`.
void Param::reportBulkUpdate(bool changed, float normalised, bool notifyUnchanged, bool markChanged) {
    changed_ = changed_ || changed || markChanged;
    if (changed || notifyUnchanged)
        owner_->applyParamChange(*this, normalised, ChangeSource::internal, ChangeMode::report, Mark::never);
}

// Without an owner the call does nothing. Without an undo manager the value goes straight to the
// owner and leaves no undo step.
void Param::setValueFromUi(float normalised, juce::UndoManager* undoManager, bool joinCurrentTransaction,
                           ChangeSource source) {
    if (owner_ == nullptr)
        return;
    if (undoManager == nullptr) {
        owner_->applyParamChange(*this, normalised, source, ChangeMode::set, Mark::never);
        return;
    }
    // When the current transaction is joined, the action is added to it, so a single undo reverts
    // this change together with the earlier ones.
    if (!joinCurrentTransaction)
        beginUndoTransaction(*undoManager);
    // The undo manager takes ownership of the action and deletes it.
    undoManager->perform(new UpdateParamFromUiAction(*this, normalised));
}

void Param::beginUndoTransaction(juce::UndoManager& undoManager) const {
    undoManager.beginNewTransaction("Param: '" + name_ + "' changed.");
}

void Param::notifyOwner(bool callHooks, ChangeSource source) {
    if (owner_ != nullptr)
        owner_->applyParamChange(*this, getValue(), source, reportMode(callHooks), Mark::never);
}

// Differs from `notifyOwner` only in the mark, which is `Mark::always` here.
void Param::notifyOwnerAndMarkChanged(bool callHooks, ChangeSource source) {
    if (owner_ != nullptr)
        owner_->applyParamChange(*this, getValue(), source, reportMode(callHooks), Mark::always);
}

// JUCE has deprecated the index-based gestures, but ours is an index-based interface.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")

void Param::beginChangeGesture() {
    // JUCE expects each begin to be matched by an end for the same parameter.
    if (owner_ != nullptr)
        owner_->beginParameterChangeGesture(tableIndex_);
}

void Param::endChangeGesture() {
    if (owner_ != nullptr)
        owner_->endParameterChangeGesture(tableIndex_);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void Param::tellListeners(ChangeSource source) {
    for (ParamListener* listener : listeners_)
        listener->paramChanged(*this, source);
}

} // namespace PluginParameters

namespace zelvo {

// Takes a value in the parameter's own units. For a range of 20 to 220, 70 becomes 0.25 and 300 is
// clamped to 1. A range that is empty or reversed gives 0, which avoids a division by zero.
void setPlainValue(PluginParameters::Param& param, float value) {
    const auto minimum = static_cast<float>(param.getMin());
    const auto range = static_cast<float>(param.getMax()) - minimum;
    param.setValueFromUi(range > 0.0f ? std::clamp((value - minimum) / range, 0.0f, 1.0f) : 0.0f);
}

} // namespace zelvo
