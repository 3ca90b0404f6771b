/*
 * Looks up one FIR in a filter-bank asset and returns it with its delay, or returns no taps and
 * the first check that failed as the status.
 */
#include "effects/brontavox/eq/ExternalFir.h"

#include "dsp/filterbank/FilterBankFile.h"
#include "framework/assets/IZelvoPluginProcessorAssets.h"
#include "support/xml/GuardedXml.h"

namespace zelvo {

ExternalFir readExternalFir(const IZelvoPluginProcessorAssets* assets, const juce::String& path,
                            int sampleRate) {
    if (path.isEmpty())
        return {"Empty path"};
    const juce::String text = assets != nullptr ? assets->readText(path) : juce::String();
    if (text.isEmpty())
        return {"No such file"};
    const auto document = parseXml(text);
    if (document == nullptr || !document->hasTagName("Zelvo"))
        return {"Not a valid Zelvo file"};

    FilterBankFile bank;
    // The result is looked at only after the type and the channel count, so a file that fails
    // those is reported that way even when reading it failed too.
    const int result = readFilterBankFile(bank, document.get(), false);
    if (bank.filterBankType != "ParallelFIR")
        return {"Not a parallel FIR filter"};
    if (bank.channelCount != 1)
        return {"Not a 1-channel FIR filter "};
    if (result != kFilterBankOk)
        return {"Could not restore from XML"};

    const FilterBankFilter* filter = bank.findFilter(0, sampleRate, FilterPhaseType::MixedPhase);
    if (filter == nullptr)
        return {"No mixed-phase FIR for current fs "};
    if (!filter->isUsable())
        return {"Failed to load coeffs"};
    // The taps are copied, because the bank that holds them ends with this call.
    return {"OK", {filter->taps, filter->boundedDelay()}};
}

} // namespace zelvo
