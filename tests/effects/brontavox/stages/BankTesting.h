/// Filter-bank files for tests, and the steps in which the engine applies a preset.
#pragma once

#include "dsp/filterbank/FilterBankFile.h"
#include "framework/ZelvoPluginProcessor.h"

namespace zelvo::test {

inline FilterBankFilter bankFilter(std::vector<float> taps, FilterPhaseType phase, int delay,
                                   int sampleRate = 48000) {
    FilterBankFilter filter;
    filter.taps = std::move(taps);
    filter.phaseType = phase;
    filter.avgDelaySamples = delay;
    filter.sampleRate = sampleRate;
    filter.loCutoff = 100 * filter.tapCount();
    return filter;
}

inline juce::String bankText(const std::vector<std::vector<FilterBankFilter>>& channels) {
    FilterBankFile bank;
    bank.filterBankType = "ParallelFIR";
    for (const auto& filters : channels)
        bank.channels.push_back({bank.channelCount++, filters});
    return writeFilterBankFile(bank)->toString();
}

/// `meanwhile` runs after the work that is done outside the engine lock.
inline void loadPreloaded(ZelvoPluginProcessor& processor, const juce::String& text, auto meanwhile) {
    const auto element = juce::parseXML(text);
    const ZelvoPluginProcessor::PresetPreview preview{element.get(), processor.getSampleRate(),
                                                      processor.getTotalNumInputChannels(),
                                                      processor.getTotalNumOutputChannels()};
    const auto handover = processor.planPreload(preview)();
    meanwhile();
    handover();
    preview.applyTo(processor);
}

} // namespace zelvo::test
