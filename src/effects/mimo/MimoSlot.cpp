/*
 * Reads a filter file into a slot and keeps its filters transformed for the format last asked for.
 */
#include "effects/mimo/MimoSlot.h"

#include "support/Log.h"
#include "support/xml/GuardedXml.h"

#include <stdexcept>

namespace zelvo {

std::optional<MimoSlot> MimoSlot::read(const IZelvoPluginProcessorAssets& assets, const juce::String& name) {
    const auto root = parseXml(assets.readText(name));
    if (root == nullptr)
        return std::nullopt;

    MimoSlot slot;
    try {
        slot.preset_.readFromXml(*root);
    } catch (const std::runtime_error& error) {
        logMessage(kLogError, "Failed to load filter! (%s)", error.what());
        // Only an error before the filter was begun makes the slot useless.
        if (slot.getFilter() == nullptr)
            return std::nullopt;
    }
    return slot;
}

MimoFftConvolver* MimoSlot::transformedFor(const Format& format) {
    const MimoFilter* filter = format.sampleRate >= 1 ? getFilter() : nullptr;
    const MimoFilterSet* set = filter != nullptr ? filter->findFilterSet(format.sampleRate) : nullptr;
    if (set == nullptr)
        return nullptr;

    // Repeated calls with one format return the same convolver. The pointer leads into the slot,
    // so it must not be used after the slot is replaced; a new format also discards the old
    // filters.
    if (!transformed_ || format != format_) {
        MimoFftConvolver convolver(kFftSize, format.numInputs, format.numOutputs);
        convolver.loadFilters(set->coefficients, true);
        transformed_ = std::move(convolver);
        format_ = format;
    }
    return &*transformed_;
}

} // namespace zelvo
