/*
 * Reads a correction filter from XML, writes it back, and looks up the block for a channel, sample
 * rate and phase. Reading goes from the header to a `ChannelReader`, which takes the taps and
 * sections of all channels from one budget and sorts out two kinds of trouble: a wrong data length
 * costs one block, anything else the whole file. The writing functions mirror the readers, so an
 * element or attribute name has to change on both sides together.
 */
#include "effects/sonvale/QuavFilter.h"

#include "dsp/taps/TapCoding.h"
#include "support/xml/IntAttribute.h"
#include "zdsp/core/filter_bounds.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr int kSectionSize = QuavCoefficients::kSectionSize;
constexpr int kUnknownLatency = -1;

float floatAttribute(const juce::XmlElement& element, juce::StringRef name, double fallback = 0.0) {
    return static_cast<float>(element.getDoubleAttribute(name, fallback));
}

/// The position of the largest positive tap.
int mainTapOf(const std::vector<float>& taps) {
    // Only the sign and size of positive taps count, and the first of equal ones wins: {0.1, -0.9,
    // 0.5, 0.5} gives 2. An empty filter, or one without a positive tap, gives 0.
    const auto largest = std::max_element(taps.begin(), taps.end());
    return largest != taps.end() && *largest > 0.0f ? static_cast<int>(largest - taps.begin()) : 0;
}

/// Reads the channels of one file, which share one budget of taps.
class ChannelReader {
public:
    bool read(const juce::XmlElement& element, QuavFilterChannel& channel) {
        channel.name = element.getStringAttribute("Name");
        channel.number = zelvo::intAttribute(element, "Number");
        channel.gainDb = floatAttribute(element, "GaindB");
        channel.delayMs = floatAttribute(element, "Delayms");
        channel.maxFilterGainDb = floatAttribute(element, "MaxFilterGaindB");

        for (const auto* child : element.getChildWithTagNameIterator("Coefficients")) {
            QuavCoefficients block;
            // Set anew for each block, since the functions below only ever clear it.
            blockIsWhole_ = true;
            if (!readBlock(*child, block))
                return false;
            if (blockIsWhole_)
                channel.blocks.push_back(std::move(block));
            else
                droppedBlocks_ = true;
        }
        // Being stable, the sort keeps blocks of the same rate in file order. `findBlock` takes
        // the first match, so of two blocks with the same rate and phase, the earlier one in the
        // file is used.
        std::stable_sort(
            channel.blocks.begin(), channel.blocks.end(),
            [](const auto& left, const auto& right) { return left.sampleRate < right.sampleRate; });
        return true;
    }

    bool hasDroppedBlocks() const { return droppedBlocks_; }

private:
    // Returns false only for what must fail the file. A wrong data length returns true and clears
    // `blockIsWhole_` instead, which makes `read` drop the block.
    bool readBlock(const juce::XmlElement& element, QuavCoefficients& block) {
        block.topology = element.getStringAttribute("Topology");
        block.sampleRate = zelvo::intAttribute(element, "Fs");
        block.minimumPhase = element.getBoolAttribute("MinPhase");
        block.latencySamples = zelvo::intAttribute(element, "LatencySamples", kUnknownLatency);
        block.linearGain = floatAttribute(element, "LinGain");

        // The taps are required in both topologies; "FIIR" needs an IIR element as well.
        const auto* fir = element.getChildByName("FIR");
        if (fir == nullptr || !readValues(*fir, zelvo::intAttribute(*fir, "NbrOfTaps"), block.taps))
            return false;
        if (block.hasSections() && !readSections(element.getChildByName("IIR"), block.sections))
            return false;
        // Without a stated latency, the gain from the file is replaced too. Taps of {0, 0.2, 0.9,
        // 0.1} then give a latency of 2 and a linear gain of 1, whatever LinGain says.
        if (block.latencySamples == kUnknownLatency) {
            block.latencySamples = mainTapOf(block.taps);
            block.linearGain = 1.0f;
        }
        return true;
    }

    // `count` comes from the file, so the budget has to accept it before it sizes the vector.
    bool readValues(const juce::XmlElement& element, juce::int64 count, std::vector<float>& values) {
        if (!budget_.take(count))
            return false;
        values.resize(static_cast<size_t>(count));
        const zelvo::TapStatus status = zelvo::decodeTaps(element, zelvo::kQuavTaps, values);
        if (status == zelvo::TapStatus::WrongLength)
            blockIsWhole_ = false;
        return status != zelvo::TapStatus::OutOfRange;
    }

    bool readSections(const juce::XmlElement* iir, std::vector<float>& sections) {
        if (iir == nullptr)
            return false;
        // Binary sections come as one run whose length follows from NbrOfSections. Text sections
        // are counted by their child elements, and the attribute is not read.
        if (iir->getBoolAttribute("isBinaryData")) {
            // Sections are judged one by one below, not as the taps of one filter.
            const juce::int64 count = juce::int64{kSectionSize} * zelvo::intAttribute(*iir, "NbrOfSections");
            // The product is made in 64 bits, because a stated 1,000,000,000 sections would make
            // 4,000,000,000 values, more than an int holds.
            if (!budget_.take(count))
                return false;
            sections.resize(static_cast<size_t>(count));
            if (zelvo::decodeTaps(*iir, zelvo::kQuavTaps, sections) == zelvo::TapStatus::WrongLength)
                blockIsWhole_ = false;
        } else {
            for (const auto* section : iir->getChildWithTagNameIterator("section")) {
                const auto text =
                    section->getAllSubText().trimCharactersAtStart("[").trimCharactersAtEnd("]");
                // Repeated spaces leave empty fields, which are removed before counting. "[-1.6
                // 0.7 0.2 0.1]" gives four values and passes; a section with three or five fails
                // the file.
                auto fields = juce::StringArray::fromTokens(text, " ", "");
                fields.removeEmptyStrings();
                if (fields.size() != kSectionSize || !budget_.take(kSectionSize))
                    return false;
                for (const juce::String& field : fields)
                    sections.push_back(field.getFloatValue());
            }
        }
        // Both forms of input end up here. The check takes the numerator first, while the file
        // stores the denominator first, hence the swapped indices: {-1.6, 0.7, 0.2, 0.1} is passed
        // as 0.2, 0.1, 0, -1.6, 0.7. The zero fills the place of a b2, which a section does not
        // store.
        for (size_t start = 0; start + kSectionSize <= sections.size(); start += kSectionSize) {
            const float* section = sections.data() + start; // a1, a2, b0, b1
            if (!zdsp::is_bounded_section(section[2], section[3], 0.0f, section[0], section[1]))
                return false;
        }
        return true;
    }

    // Taps and sections draw on the same budget, and a block that is dropped does not give its
    // share back.
    zelvo::TapBudget budget_;
    bool blockIsWhole_ = true;
    bool droppedBlocks_ = false;
};

/// As base64, or as text in children named `rowTag` of `rowSize` values each.
void writeValues(juce::XmlElement& element, std::span<const float> values, bool base64Data,
                 const char* rowTag, size_t rowSize) {
    if (base64Data) {
        element.setAttribute("isBinaryData", 1);
        element.setAttribute("isBigEndian", 0);
        element.addTextElement(zelvo::tapsToBase64(values));
        return;
    }
    // `values` must be a whole number of rows, since `subspan` may not reach past the end. Eight
    // section values become two children, from 0 and from 4. An empty span writes no child, so a
    // `rowSize` of 0 for empty taps does not loop forever.
    for (size_t start = 0; start < values.size(); start += rowSize)
        element.createNewChildElement(rowTag)->addTextElement(
            zelvo::tapsToText(values.subspan(start, rowSize)));
}

void writeBlock(juce::XmlElement& element, const QuavCoefficients& block, bool base64Data) {
    element.setAttribute("Topology", block.topology);
    element.setAttribute("Fs", block.sampleRate);
    element.setAttribute("MinPhase", block.minimumPhase ? 1 : 0);
    // A latency that was derived from the taps is written as a plain number, so the next read
    // takes it as stated and keeps the LinGain written beside it.
    element.setAttribute("LatencySamples", block.latencySamples);
    element.setAttribute("LinGain", block.linearGain);

    auto& fir = *element.createNewChildElement("FIR");
    fir.setAttribute("NbrOfTaps", static_cast<int>(block.taps.size()));
    // The row is as long as the filter, which puts all taps into a single child.
    writeValues(fir, block.taps, base64Data, "taps", block.taps.size());
    if (block.hasSections()) {
        auto& iir = *element.createNewChildElement("IIR");
        iir.setAttribute("NbrOfSections", block.getNumSections());
        writeValues(iir, block.sections, base64Data, "section", kSectionSize);
    }
}

void writeChannel(juce::XmlElement& element, const QuavFilterChannel& channel, bool base64Data) {
    element.setAttribute("Name", channel.name);
    element.setAttribute("Number", channel.number);
    element.setAttribute("GaindB", channel.gainDb);
    element.setAttribute("Delayms", channel.delayMs);
    element.setAttribute("MaxFilterGaindB", channel.maxFilterGainDb);
    for (const QuavCoefficients& block : channel.blocks)
        writeBlock(*element.createNewChildElement("Coefficients"), block, base64Data);
}

// Rate and phase must both match exactly; the nearest rate is no substitute.
const QuavCoefficients* findBlock(const QuavFilterChannel& channel, int sampleRate, bool minimumPhase) {
    for (const QuavCoefficients& block : channel.blocks)
        if (block.sampleRate == sampleRate && block.minimumPhase == minimumPhase)
            return &block;
    return nullptr;
}

} // namespace

QuavFilter::QuavFilter(const juce::String& projectName, int channelCount)
    : channelCount_(channelCount), projectName_(projectName) {
    const juce::Time now = juce::Time::getCurrentTime();
    // The date without the time, then the time alone, with seconds and in 24-hour form.
    creationDate_ = now.toString(true, false);
    creationTime_ = now.toString(false, true, true, true);
}

bool QuavFilter::readFromXml(const juce::XmlElement& root, bool headerOnly) {
    // Cleared before anything can fail, which also means that a header-only read leaves no
    // channels. The header fields have no such protection: a failed read may already have
    // overwritten them.
    channels_.clear();
    droppedBlocks_ = false;
    const auto* quav = root.getChildByName("Quav");
    if (quav == nullptr || !readHeader(*quav))
        return false;
    if (headerOnly)
        return true;

    // One reader serves the whole file, so that the budget spans all channels. They are collected
    // in a local vector and moved over only after the last has succeeded.
    ChannelReader reader;
    std::vector<QuavFilterChannel> channels;
    for (const auto* element : quav->getChildWithTagNameIterator("Channel"))
        if (!reader.read(*element, channels.emplace_back()))
            return false;
    channels_ = std::move(channels);
    droppedBlocks_ = reader.hasDroppedBlocks();
    return true;
}

bool QuavFilter::readHeader(const juce::XmlElement& quav) {
    channelCount_ = zelvo::intAttribute(quav, "ChannelCount");
    creationDate_ = quav.getStringAttribute("CreationDate");
    creationTime_ = quav.getStringAttribute("CreationTime");
    fileName_ = quav.getStringAttribute("FileName");
    numberRepresentation_ = quav.getStringAttribute("NumberRepresentation");
    projectName_ = quav.getStringAttribute("ProjectName");
    technology_ = quav.getStringAttribute("Technology");
    filterGain_ = floatAttribute(quav, "filterGain", 1.0);
    // Stored files depend on this spelling.
    minimumPhasePreferred_ = quav.getBoolAttribute("minphasePrefered", true);
    // The gain is judged by its magnitude, so a negative one, which inverts the signal, is held to
    // the same bound: -0.5 counts as 0.5.
    return zelvo::isFileChannelCount(channelCount_) && zdsp::is_bounded_gain(std::fabs(filterGain_));
}

void QuavFilter::writeHeader(juce::XmlElement& quav) const {
    quav.setAttribute("ChannelCount", channelCount_);
    quav.setAttribute("CreationDate", creationDate_);
    quav.setAttribute("CreationTime", creationTime_);
    quav.setAttribute("FileName", fileName_);
    quav.setAttribute("NumberRepresentation", numberRepresentation_);
    quav.setAttribute("ProjectName", projectName_);
    quav.setAttribute("Technology", technology_);
    quav.setAttribute("filterGain", filterGain_);
    quav.setAttribute("minphasePrefered", minimumPhasePreferred_ ? 1 : 0);
}

// `base64Data` decides only how taps and sections are stored; attributes are the same in both
// forms.
std::unique_ptr<juce::XmlElement> QuavFilter::writeToXml(bool base64Data) const {
    auto root = std::make_unique<juce::XmlElement>("Zelvo");
    root->setAttribute("xmlns", zelvo::kFilterFileNamespace);
    auto& quav = *root->createNewChildElement("Quav");
    writeHeader(quav);
    for (const QuavFilterChannel& channel : channels_)
        writeChannel(*quav.createNewChildElement("Channel"), channel, base64Data);
    return root;
}

const QuavCoefficients* QuavFilter::getCoefficients(int channel, int sampleRate, bool& phaseUsed) const {
    // Passes the preference in and gets the phase of the block found back through the same
    // variable.
    phaseUsed = minimumPhasePreferred_;
    return findCoefficients(channel, sampleRate, phaseUsed);
}

// `channel` is the position in `channels_`, not the number that the file gives the channel.
const QuavCoefficients* QuavFilter::findCoefficients(int channel, int sampleRate, bool& minimumPhase) const {
    const bool listed = juce::isPositiveAndBelow(channel, channels_.size());
    if (const auto* block = listed ? findBlock(channels_[channel], sampleRate, minimumPhase) : nullptr)
        return block;
    // If minimum phase is wanted at 48000 and only the other type exists, the first search misses,
    // the flag turns false and the second search returns that block. When both miss, the flag
    // stays flipped, so it means something only with a non-null result.
    minimumPhase = !minimumPhase;
    return listed ? findBlock(channels_[channel], sampleRate, minimumPhase) : nullptr;
}
