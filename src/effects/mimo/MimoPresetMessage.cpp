/*
 * Converts a MimoPreset to and from the protobuf message `preset_m`. Both directions store the
 * matrix as a flat list in which the output runs fastest, so decodeSet() and encodeSet() must keep
 * the same order. The message states the lag in samples for each set, while the preset holds a
 * single one in milliseconds. Decoding checks counts and taps before it copies them.
 */
#include "effects/mimo/MimoPreset.h"

#include "zdsp/core/claimed_latency.h"
#include "zdsp/core/filter_bounds.h"

#include <zdsp_mimo_filter.pb.h>

#include <array>
#include <stdexcept>

namespace {

using zdsp::mimo_filter::mimo_filter_m;
using zdsp::mimo_filter::preset_m;

// Without the terminating zero, for which shortened() adds a byte.
constexpr size_t kMaxNameBytes = 31;

void require(bool condition) {
    if (!condition)
        throw std::runtime_error("Decoding failed");
}

// Decoded filters get plain numbers as channel names: a count of 3 gives "1", "2" and "3".
juce::StringArray numberedNames(int count) {
    juce::StringArray names;
    for (int number = 1; number <= count; ++number)
        names.add(juce::String(number));
    return names;
}

MimoFilterSet decodeSet(const mimo_filter_m& matrix, int numInputs, int numOutputs,
                        zelvo::TapBudget& budget) {
    // Guards the indexing below: 2 inputs and 3 outputs need at least 6 entries. Surplus entries
    // are ignored.
    require(matrix.samplerate() >= 1 && matrix.filter_mat_size() >= numInputs * numOutputs);
    MimoFilterSet set;
    set.fs = matrix.samplerate();
    set.coefficients.resize(numOutputs);
    for (int input = 0; input < numInputs; ++input) {
        for (int output = 0; output < numOutputs; ++output) {
            // With 3 outputs, the path from input 1 to output 2 is entry 2 + 3 * 1 = 5.
            const auto& taps = matrix.filter_mat(output + numOutputs * input).filter();
            require(budget.take(taps.size()));
            require(zdsp::is_bounded_fir({taps.data(), static_cast<size_t>(taps.size())}));
            // Appending puts the taps at [output][input] only because the inputs form the outer
            // loop.
            set.coefficients[output].emplace_back(taps.begin(), taps.end());
        }
    }
    return set;
}

MimoFilter decodeFilter(const preset_m& message) {
    // The counts size the matrix and the name lists, so they are checked before use.
    require(zelvo::isFileChannelCount(message.num_in()) && zelvo::isFileChannelCount(message.num_out()));
    MimoFilter filter;
    filter.numInputs = message.num_in();
    filter.numOutputs = message.num_out();
    filter.inputNames = numberedNames(filter.numInputs);
    filter.outputNames = numberedNames(filter.numOutputs);

    zelvo::TapBudget budget;
    for (const mimo_filter_m& matrix : message.mimo_filter()) {
        filter.filterSets.push_back(decodeSet(matrix, filter.numInputs, filter.numOutputs, budget));
        const float samplesPerMs = static_cast<float>(matrix.samplerate()) / 1000.0f;
        // 240 samples at 48000 Hz are 240 / 48 = 5 ms. Each set overwrites the value, so the last
        // one's lag remains; with no sets it stays at -1.
        filter.smoothingLagMs = static_cast<float>(matrix.filter_latency()) / samplesPerMs;
    }
    return filter;
}

void encodeSet(const MimoFilter& filter, const MimoFilterSet& set, mimo_filter_m& matrix) {
    matrix.set_samplerate(set.fs);
    // Throws through getSmoothingLag() when the filter has no lag on record.
    matrix.set_filter_latency(
        zdsp::usable_lag(filter.getSmoothingLag() * static_cast<float>(set.fs) / 1000.0f));
    for (int input = 0; input < filter.numInputs; ++input) {
        for (int output = 0; output < filter.numOutputs; ++output) {
            // Added even for a path without taps, as a left-out entry would shift all later ones
            // in the flat list.
            auto& encoded = *matrix.add_filter_mat()->mutable_filter();
            // An output that the file left out has no inputs, so both indexes need the test.
            if (output < std::ssize(set.coefficients) && input < std::ssize(set.coefficients[output])) {
                const std::vector<float>& taps = set.coefficients[output][input];
                encoded.Add(taps.begin(), taps.end());
            }
        }
    }
}

/// Keeps whole characters: a message with broken UTF-8 does not parse.
std::string shortened(const juce::String& name) {
    std::array<char, kMaxNameBytes + 1> text{};
    name.copyToUTF8(text.data(), text.size());
    return text.data();
}

} // namespace

void MimoPreset::readFromMessage(juce::InputStream& stream) {
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock(bytes);
    preset_m message;
    require(message.ParseFromArray(bytes.getData(), static_cast<int>(bytes.getSize())));

    // Starts from defaults, so texts that are not decoded here do not survive from the old preset.
    MimoPreset decoded;
    decoded.presetName = message.preset_name();
    decoded.filter = decodeFilter(message);
    *this = std::move(decoded);
}

void MimoPreset::writeAsMessage(juce::OutputStream& stream) const {
    preset_m message;
    message.set_preset_name(shortened(presetName));
    if (filter) {
        message.set_num_out(filter->numOutputs);
        message.set_num_in(filter->numInputs);
        for (const MimoFilterSet& set : filter->filterSets)
            encodeSet(*filter, set, *message.add_mimo_filter());
    }
    // Serialised in full before the stream is touched, so a filter that cannot be encoded writes
    // nothing.
    std::string bytes;
    if (!message.SerializeToString(&bytes) || !stream.write(bytes.data(), bytes.size()))
        throw std::runtime_error("Encoding failed!");
}
