/*
 * Names elements by position and tells the group walks which elements lie within the owner's
 * current counts, read afresh on each call.
 */
#include "framework/ParamContainer.h"

namespace PluginParameters {

juce::String ParamContainer::getElementName(int index) const {
    if (shape_ == Shape::array)
        return juce::String(index);
    // With 5 columns, index 7 gives "1:2".
    return juce::String(index / numColumns_) + ":" + juce::String(index % numColumns_);
}

bool ParamContainer::covers(const Param& element, Operation operation) const {
    const int index = element.getIndexInGroup();
    const bool inActiveRow = active_.rows == nullptr || index / numColumns_ < *active_.rows;
    const bool inActiveColumn = active_.count == nullptr || index % numColumns_ < *active_.count;

    if (operation == Operation::flag)
        return inActiveRow && inActiveColumn;
    // The stored form of a matrix has its inactive rows in full.
    if (operation == Operation::write)
        return !active_.skipInactive || inActiveColumn || !inActiveRow;

    // A matrix with a column count but no row count is covered whole, even when limited.
    const bool knowsExtent = active_.count != nullptr && (shape_ == Shape::array || active_.rows != nullptr);
    return !(limitToActive_ && knowsExtent) || (inActiveRow && inActiveColumn);
}

} // namespace PluginParameters
