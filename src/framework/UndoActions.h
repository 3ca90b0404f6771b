/// The changes that `setValueFromUi` records when it is given an undo manager.
/// An action refers to its parameter, so the history must not outlive the processor.
#pragma once

#include "framework/TypeParam.h"

namespace PluginParameters {

inline constexpr int kUndoActionSizeInUnits = 24;

class UpdateParamFromUiAction final : public juce::UndoableAction {
public:
    UpdateParamFromUiAction(Param& param, float normalised)
        : param_(param), newValue_(normalised), oldValue_(param.getValue()) {}

    bool perform() override;
    bool undo() override { return apply(oldValue_, ChangeSource::internal); }
    int getSizeInUnits() override { return kUndoActionSizeInUnits; }

private:
    bool apply(float normalised, ChangeSource source);

    Param& param_;
    float newValue_;
    float oldValue_;
    bool performed_ = false;
};

class UpdateStringParamAction final : public juce::UndoableAction {
public:
    UpdateStringParamAction(StringParam& param, juce::String text, ChangeSource source)
        : param_(param), newText_(std::move(text)), oldText_(param.get()), source_(source) {}

    bool perform() override;
    bool undo() override { return replay(oldText_); }
    int getSizeInUnits() override { return kUndoActionSizeInUnits; }

private:
    bool replay(const juce::String& text);

    StringParam& param_;
    juce::String newText_;
    juce::String oldText_;
    ChangeSource source_;
    bool performed_ = false;
};

} // namespace PluginParameters
