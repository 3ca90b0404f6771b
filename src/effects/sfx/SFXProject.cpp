/*
 * Turns the XML tree of a project into presets and coefficient sets, one level per reader:
 * project, preset, set, early or late group, then the taps of one filter. A single tap budget is
 * created at the top and passed down by reference, so what one filter takes is gone for those
 * after it. The first failure travels straight up and ends the whole read.
 */
#include "effects/sfx/SFXProject.h"

#include "support/xml/IntAttribute.h"

#include <algorithm>

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;

// A negative count is read as no taps. The budget is asked before the resize, so a count that it
// refuses fails without allocating.
bool readTaps(const juce::XmlElement& fir, zelvo::TapBudget& budget, std::vector<float>& taps) {
    const int count = std::max(zelvo::intAttribute(fir, "NbrOfTaps"), 0);
    if (!budget.take(count))
        return false;
    taps.resize(count);
    return zelvo::decodeTaps(fir, zelvo::kSfxTaps, taps) == zelvo::TapStatus::Ok;
}

/// Replaces `items` with the children named `tag`, up to the first that fails.
template <class Item>
int readChildren(const juce::XmlElement& parent, const char* tag, zelvo::TapBudget& budget,
                 std::vector<Item>& items) {
    items.clear();
    for (const auto* child : parent.getChildWithTagNameIterator(tag)) {
        // An item is filled as a local and appended only when whole: a failing third preset leaves
        // two in the list and takes its own finished sets with it.
        Item item;
        if (item.readFromXml(*child, budget) != kSuccess)
            return kFailure;
        items.push_back(std::move(item));
    }
    return kSuccess;
}

} // namespace

int SFXCoefficientSet::readFromXml(const juce::XmlElement& element, zelvo::TapBudget& budget) {
    const int numInputs = zelvo::intAttribute(element, "InChannelCount");
    const int numOutputs = zelvo::intAttribute(element, "OutChannelCount");
    if (!element.hasTagName("Coefficients") || !zelvo::isFileChannelCount(numInputs) ||
        !zelvo::isFileChannelCount(numOutputs))
        return kFailure;

    sampleRate_ = zelvo::intAttribute(element, "Fs");
    // Every path exists, empty, before any filter is read. With 8 inputs and 2 outputs, `early_`
    // gets 8 rows of 2 empty filters and `late_` 1 row of 2.
    const MimoFilterMatrix::value_type noFilters(numOutputs);
    early_.assign(numInputs, noFilters);
    late_.assign(1, noFilters);
    hasLateFilters_ = false;

    if (const auto* early = element.getChildByName("FIRearly"); early && !readEarly(*early, budget))
        return kFailure;
    if (const auto* late = element.getChildByName("FIRlate"); late && !readLate(*late, budget))
        return kFailure;
    return kSuccess;
}

bool SFXCoefficientSet::readEarly(const juce::XmlElement& filters, zelvo::TapBudget& budget) {
    for (const auto* fir : filters.getChildWithTagNameIterator("FIR")) {
        auto* paths = zelvo::numberedChannel(early_, zelvo::intAttribute(*fir, "inChannel"));
        auto* taps =
            paths ? zelvo::numberedChannel(*paths, zelvo::intAttribute(*fir, "outChannel")) : nullptr;
        // A filter whose channel numbers lead to no path is skipped, and takes nothing from the
        // budget.
        if (taps != nullptr && !readTaps(*fir, budget, *taps))
            return false;
    }
    return true;
}

// If the first filter has 512 taps and the last none, `hasLateFilters_` ends false although the
// 512 stay in `late_`.
bool SFXCoefficientSet::readLate(const juce::XmlElement& filters, zelvo::TapBudget& budget) {
    for (const auto* fir : filters.getChildWithTagNameIterator("FIR")) {
        auto* taps = zelvo::numberedChannel(late_.front(), zelvo::intAttribute(*fir, "outChannel"));
        if (taps == nullptr)
            continue;
        if (!readTaps(*fir, budget, *taps))
            return false;
        // The last filter decides for all; stored projects may switch the late path off that way.
        hasLateFilters_ = !taps->empty();
    }
    return true;
}

int SFXPreset::readFromXml(const juce::XmlElement& element, zelvo::TapBudget& budget) {
    if (!element.hasTagName("Preset"))
        return kFailure;
    name_ = element.getStringAttribute("PresetName", "noname");
    return readChildren(element, "Coefficients", budget, sets_);
}

const SFXCoefficientSet* SFXPreset::findCoefficientSet(int sampleRate) const {
    // The rate must match exactly. The result points into `sets_`, so reading the preset again
    // invalidates it.
    const auto found = std::ranges::find(sets_, sampleRate, &SFXCoefficientSet::getSampleRate);
    return found != sets_.end() ? &*found : nullptr;
}

int SFXProject::readFromXml(const juce::XmlElement* root) {
    const auto* project =
        root != nullptr && root->hasTagName("Zelvo") ? root->getChildByName("SFX") : nullptr;
    // Nothing has been changed yet, so a wrong root keeps the previous project.
    if (project == nullptr)
        return kFailure;
    name_ = project->getStringAttribute("ProjectName", "noname");
    creationDate_ = project->getStringAttribute("CreationDate", "00.00.00");
    zelvo::TapBudget budget;
    return readChildren(*project, "Preset", budget, presets_);
}
