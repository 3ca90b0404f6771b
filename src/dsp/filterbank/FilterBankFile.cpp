/*
 * Converts a bank of FIR filters between XML and memory, and looks filters up by channel, sample
 * rate and phase type. Reading goes down from bank to channel to filter, with a single tap budget
 * handed along, and the first structural error empties the channel list. Taps that fail to decode
 * are no such error, so a filter that is found still has to be tested with isUsable. Writing walks
 * the same levels and builds a tree that the caller owns.
 */
#include "dsp/filterbank/FilterBankFile.h"

#include "dsp/taps/TapCoding.h"
#include "support/xml/IntAttribute.h"
#include "zdsp/core/claimed_latency.h"
#include "zdsp/core/filter_bounds.h"

#include <array>

namespace {

// Indexed by the enum's value, so the order here has to follow the enum.
constexpr std::array kPhaseNames{"LinearPhase", "MinimumPhase", "MixedPhase", "Unknown"};

const char* nameOf(FilterPhaseType type) {
    return kPhaseNames[static_cast<size_t>(type)];
}

/// "Unknown" is written, but reads back like any foreign text.
FilterPhaseType phaseTypeOf(const juce::String& name) {
    // A missing attribute arrives here as an empty string too, and counts as linear phase.
    if (name.isEmpty())
        return FilterPhaseType::LinearPhase;
    for (const FilterPhaseType type :
         {FilterPhaseType::LinearPhase, FilterPhaseType::MinimumPhase, FilterPhaseType::MixedPhase})
        if (name == nameOf(type))
            return type;
    return FilterPhaseType::NotSet;
}

int readFilterBankFilter(FilterBankFilter& filter, const juce::XmlElement& element,
                         zelvo::TapBudget& budget) {
    filter.topology = element.getStringAttribute("Topology");
    filter.sampleRate = zelvo::intAttribute(element, "Fs");
    filter.avgDelaySamples = zelvo::intAttribute(element, "AvgDelaySmpl");
    filter.phaseType = phaseTypeOf(element.getStringAttribute("Type"));

    const juce::XmlElement* fir = element.getChildByName("FIR");
    if (fir == nullptr)
        return kFilterBankMalformed;
    filter.loCutoff = zelvo::intAttribute(*fir, "LoCutoff");
    filter.hiCutoff = zelvo::intAttribute(*fir, "HiCutoff");
    filter.stopbandAttenuationDb = zelvo::intAttribute(*fir, "StopbAttendB");
    filter.transitionBandwidthHz = zelvo::intAttribute(*fir, "TransBandWidthHz");

    const int tapCount = zelvo::intAttribute(*fir, "NbrOfTaps");
    // The count is tested before memory is reserved for it, both against the limit for one filter
    // and against a budget shared by the whole file.
    if (tapCount > kMaxFilterBankTaps || !budget.take(tapCount))
        return kFilterBankMalformed;
    // The delay of a symmetric filter is half its length: 127 taps give 63, and 128 also give 63
    // since the division drops the half. A nonzero delay given in the file is kept.
    if (filter.phaseType == FilterPhaseType::LinearPhase && filter.avgDelaySamples == 0)
        filter.avgDelaySamples = (tapCount - 1) / 2;
    filter.taps.resize(static_cast<size_t>(tapCount));
    // A bad filter for one rate must not cost the other rates theirs: see `isUsable`.
    static_cast<void>(zelvo::decodeTaps(*fir, zelvo::kFilterBankTaps, filter.taps));
    return kFilterBankOk;
}

int readFilterBankChannel(FilterBankChannel& channel, const juce::XmlElement& element,
                          zelvo::TapBudget& budget) {
    channel.number = zelvo::intAttribute(element, "Number");
    // The filter is built in place, so a failed read leaves a partly filled one behind;
    // readFilterBankFile then drops all channels. A nonzero result stops the loop, which needs
    // kFilterBankOk to be 0.
    for (const juce::XmlElement* child : element.getChildWithTagNameIterator("Coefficients"))
        if (const int result = readFilterBankFilter(channel.filters.emplace_back(), *child, budget))
            return result;
    return kFilterBankOk;
}

void writeFilterBankFilter(const FilterBankFilter& filter, juce::XmlElement& element) {
    element.setAttribute("Topology", filter.topology);
    element.setAttribute("Fs", filter.sampleRate);
    element.setAttribute("AvgDelaySmpl", filter.avgDelaySamples);
    if (filter.phaseType != FilterPhaseType::NotSet)
        element.setAttribute("Type", nameOf(filter.phaseType));

    // The parent element owns the new child, so the reference holds as long as the tree does.
    juce::XmlElement& fir = *element.createNewChildElement("FIR");
    fir.setAttribute("NbrOfTaps", filter.tapCount());
    fir.setAttribute("LoCutoff", filter.loCutoff);
    fir.setAttribute("HiCutoff", filter.hiCutoff);
    fir.setAttribute("StopbAttendB", filter.stopbandAttenuationDb);
    fir.setAttribute("TransBandWidthHz", filter.transitionBandwidthHz);
    fir.createNewChildElement("taps")->addTextElement(zelvo::tapsToText(filter.taps));
}

void writeFilterBankChannel(const FilterBankChannel& channel, juce::XmlElement& element) {
    element.setAttribute("Number", channel.number);
    for (const FilterBankFilter& filter : channel.filters)
        writeFilterBankFilter(filter, *element.createNewChildElement("Coefficients"));
}

} // namespace

bool FilterBankFilter::isUsable() const {
    return !taps.empty() && zdsp::is_bounded_fir(taps);
}

int FilterBankFilter::boundedDelay() const {
    return zdsp::usable_latency(avgDelaySamples);
}

// Looks for exact matches only, and the first of several wins. `channel` is the position in the
// list, not the channel's own number. The pointer leads into the channel list and must not be used
// after the file is read again.
const FilterBankFilter* FilterBankFile::findFilter(int channel, int sampleRate,
                                                   FilterPhaseType phaseType) const {
    if (!juce::isPositiveAndBelow(channel, channels.size()))
        return nullptr;
    for (const FilterBankFilter& filter : channels[static_cast<size_t>(channel)].filters)
        if (filter.sampleRate == sampleRate && filter.phaseType == phaseType)
            return &filter;
    return nullptr;
}

// One missing channel fails the whole set; with no channels asked for, the answer is true.
bool FilterBankFile::hasFilters(int sampleRate, int numChannels, FilterPhaseType phaseType) const {
    for (int channel = 0; channel < numChannels; ++channel)
        if (findFilter(channel, sampleRate, phaseType) == nullptr)
            return false;
    return true;
}

int readFilterBankFile(FilterBankFile& file, const juce::XmlElement* root, bool headerOnly) {
    // Cleared first, so no failure leaves the filters of an earlier file behind.
    file.channels.clear();
    const juce::XmlElement* bank = root != nullptr ? root->getChildByName("Filterbank") : nullptr;
    if (bank == nullptr)
        return kFilterBankMalformed;

    // Stored as given and not compared with the number of Channel elements read below.
    file.channelCount = zelvo::intAttribute(*bank, "ChannelCount");
    file.subSampleFactor = zelvo::intAttribute(*bank, "SubSmplFactor", 1);
    file.creationDate = bank->getStringAttribute("CreationDate");
    file.fileName = bank->getStringAttribute("FileName");
    file.filterBankType = bank->getStringAttribute("FilterBankType");
    file.numberRepresentation = bank->getStringAttribute("NumberRepresentation");
    file.projectName = bank->getStringAttribute("ProjectName");
    // The header fields are all set by now, and the channel list stays empty.
    if (headerOnly)
        return kFilterBankOk;

    zelvo::TapBudget budget;
    for (const juce::XmlElement* child : bank->getChildWithTagNameIterator("Channel")) {
        if (const int result = readFilterBankChannel(file.channels.emplace_back(), *child, budget)) {
            // Channels are all or nothing, while the header fields keep what was read.
            file.channels.clear();
            return result;
        }
    }
    return kFilterBankOk;
}

std::unique_ptr<juce::XmlElement> writeFilterBankFile(const FilterBankFile& file) {
    auto root = std::make_unique<juce::XmlElement>("Zelvo");
    root->setAttribute("xmlns", zelvo::kFilterFileNamespace);

    juce::XmlElement& bank = *root->createNewChildElement("Filterbank");
    bank.setAttribute("ChannelCount", file.channelCount);
    bank.setAttribute("SubSmplFactor", file.subSampleFactor);
    bank.setAttribute("CreationDate", file.creationDate);
    bank.setAttribute("FileName", file.fileName);
    bank.setAttribute("NumberRepresentation", file.numberRepresentation);
    bank.setAttribute("ProjectName", file.projectName);
    bank.setAttribute("FilterBankType", file.filterBankType);
    // Writes each channel in the list, even if channelCount differs from its size.
    for (const FilterBankChannel& channel : file.channels)
        writeFilterBankChannel(channel, *bank.createNewChildElement("Channel"));
    return root;
}
