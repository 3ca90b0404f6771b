#include "framework/UndoActions.h"

#include "framework/PluginProcessor.h"

namespace PluginParameters {

bool UpdateParamFromUiAction::perform() {
    return apply(newValue_, std::exchange(performed_, true) ? ChangeSource::internal : ChangeSource::ui);
}

bool UpdateParamFromUiAction::apply(float normalised, ChangeSource source) {
    PluginProcessor* processor = param_.getOwner();
    if (processor == nullptr)
        return false;
    const Mark mark = source == ChangeSource::ui ? Mark::never : Mark::ifChanged;
    processor->applyParamChange(param_, normalised, source, ChangeMode::set, mark);
    return true;
}

bool UpdateStringParamAction::perform() {
    if (std::exchange(performed_, true))
        return replay(newText_);
    param_.setValueFromUi(newText_, nullptr, false, source_);
    return true;
}

bool UpdateStringParamAction::replay(const juce::String& text) {
    param_.setValueFromUi(text, nullptr, false, ChangeSource::internal);
    param_.setChanged(true);
    return true;
}

} // namespace PluginParameters
