/*
 * Parses a "MIMO" element into one MimoFilterSet for each sample rate found in it.
 * MimoFilter::readFromXml() reads the channel counts, lag and names, collects the rates, and then
 * walks the element again for each rate. One TapBudget is shared by all these walks, so it limits
 * the taps of the whole file. A set is appended only once it is complete, so the sets before an
 * error stay usable.
 */
#include "effects/mimo/MimoFilter.h"

#include "support/xml/IntAttribute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

/// As read in double and kept in float: a finite lag beyond float's range counts as its largest value.
float smoothingLagOf(const juce::XmlElement& mimo) {
    // A missing attribute gives -1, which hasSmoothingLag() takes as none.
    const double lagMs = mimo.getDoubleAttribute("SmoothLag_ms", -1.0);
    constexpr double kLargest = std::numeric_limits<float>::max();
    // Converting a double beyond float's range is undefined, hence the clamp. Infinities and NaN
    // pass unchanged and are turned down by hasSmoothingLag().
    return static_cast<float>(std::isfinite(lagMs) ? std::clamp(lagMs, -kLargest, kLargest) : lagMs);
}

int channelCount(const juce::XmlElement& mimo, const char* attribute) {
    const int count = zelvo::intAttribute(mimo, attribute);
    if (!zelvo::isFileChannelCount(count))
        throw std::runtime_error("Channel count out of range!");
    return count;
}

/// The tools write the rates anew for every path; this is each once, in order of first appearance.
std::vector<int> sampleRatesIn(const juce::XmlElement& mimo) {
    // Two outputs with two inputs each, at 44100 and 48000 Hz, have eight "Coefficients" elements
    // but give just {44100, 48000}.
    std::vector<int> rates;
    for (const auto* output : mimo.getChildWithTagNameIterator("OutChannel"))
        for (const auto* input : output->getChildWithTagNameIterator("InChannel"))
            for (const auto* coefficients : input->getChildWithTagNameIterator("Coefficients"))
                if (const int rate = zelvo::intAttribute(*coefficients, "Fs");
                    std::ranges::count(rates, rate) == 0)
                    rates.push_back(rate);
    return rates;
}

void readTaps(const juce::XmlElement& fir, zelvo::TapBudget& budget, std::vector<float>& taps) {
    // A negative count is taken as 0.
    const int count = std::max(zelvo::intAttribute(fir, "NbrOfTaps"), 0);
    // Charged before the resize, so that an absurd count throws instead of claiming memory.
    if (!budget.take(count))
        throw std::runtime_error("Too many filter taps!");
    // The size set here is the length that decodeTaps() is asked to fill.
    taps.resize(count);
    const zelvo::TapStatus status = zelvo::decodeTaps(fir, zelvo::kMimoTaps, taps);
    if (status == zelvo::TapStatus::WrongLength)
        throw std::runtime_error("Failed to parse base64 data");
    if (status == zelvo::TapStatus::OutOfRange)
        throw std::runtime_error("Filter taps are out of range!");
}

// `minPhase` and `topology` belong to the whole set, so the path read last decides them. If a path
// lists the rate twice, the later "FIR" replaces the earlier taps; without a "FIR" they stay as
// they were.
void readPath(const juce::XmlElement& input, zelvo::TapBudget& budget, MimoFilterSet& set,
              std::vector<float>& taps) {
    for (const auto* coefficients : input.getChildWithTagNameIterator("Coefficients")) {
        if (zelvo::intAttribute(*coefficients, "Fs") != set.fs)
            continue;
        set.minPhase = zelvo::intAttribute(*coefficients, "MinPhase");
        set.topology = coefficients->getStringAttribute("Topology");
        if (const auto* fir = coefficients->getChildByName("FIR"))
            readTaps(*fir, budget, taps);
    }
}

} // namespace

void MimoFilterSet::readCoefficients(const juce::XmlElement& mimo, int sampleRate, zelvo::TapBudget& budget) {
    const int numInputs = channelCount(mimo, "InChannelCount");
    fs = sampleRate;
    // Drops the coefficients of any earlier reading and makes one entry for each output, still
    // without inputs.
    coefficients.assign(channelCount(mimo, "OutChannelCount"), {});
    for (const auto* output : mimo.getChildWithTagNameIterator("OutChannel")) {
        auto* paths = zelvo::numberedChannel(coefficients, zelvo::intAttribute(*output, "Number"));
        // An output whose number has no place in the matrix is skipped, not treated as an error;
        // the same goes for inputs below.
        if (paths == nullptr)
            continue;
        // Inputs that the file leaves out of this output keep empty taps.
        paths->resize(numInputs);
        for (const auto* input : output->getChildWithTagNameIterator("InChannel"))
            if (auto* taps = zelvo::numberedChannel(*paths, zelvo::intAttribute(*input, "Number")))
                readPath(*input, budget, *this, *taps);
    }
}

void MimoFilter::readFromXml(const juce::XmlElement& mimo) {
    if (!mimo.hasTagName("MIMO"))
        throw std::runtime_error("MIMO tag missing!");
    numInputs = channelCount(mimo, "InChannelCount");
    numOutputs = channelCount(mimo, "OutChannelCount");
    smoothingLagMs = smoothingLagOf(mimo);

    outputNames.clear();
    inputNames.clear();
    for (const auto* output : mimo.getChildWithTagNameIterator("OutChannel"))
        outputNames.add(output->getStringAttribute("Name"));
    // Input names come from the first output alone; those under later outputs are ignored.
    if (const auto* firstOutput = mimo.getChildByName("OutChannel"))
        for (const auto* input : firstOutput->getChildWithTagNameIterator("InChannel"))
            inputNames.add(input->getStringAttribute("Name"));

    filterSets.clear();
    zelvo::TapBudget budget;
    for (const int rate : sampleRatesIn(mimo)) {
        MimoFilterSet set;
        set.readCoefficients(mimo, rate, budget);
        filterSets.push_back(std::move(set));
    }
}

// The pointer leads into `filterSets` and is valid only until that vector changes.
const MimoFilterSet* MimoFilter::findFilterSet(int fs) const {
    const auto found = std::ranges::find(filterSets, fs, &MimoFilterSet::fs);
    return found != filterSets.end() ? &*found : nullptr;
}

bool MimoFilter::hasSmoothingLag() const {
    // The finiteness test is needed for positive infinity, which would pass the comparison.
    return std::isfinite(smoothingLagMs) && smoothingLagMs >= 0.0f;
}

float MimoFilter::getSmoothingLag() const {
    if (!hasSmoothingLag())
        throw std::runtime_error("Smoothing lag information missing!");
    return smoothingLagMs;
}
