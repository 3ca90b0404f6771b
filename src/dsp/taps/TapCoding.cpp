/*
 * Turns the text of an element into taps and taps into text. `decodeTaps` clears the output, lets
 * one of three readers fill what it can, and then checks the result as a filter. The readers
 * therefore write only the values they find, and the rest stays zero. The grammar chooses the
 * reader and its strictness.
 */
#include "dsp/taps/TapCoding.h"

#include "support/Base64.h"
#include "zdsp/core/filter_bounds.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <locale>
#include <sstream>
#include <string>

namespace zelvo {
namespace {

static_assert(std::endian::native == std::endian::little, "binary taps are copied as they lie in memory");

// An empty field reads as 0 and keeps its place: "1;;2" gives 1, 0, 2. Fields beyond the taps are
// ignored.
void readFields(const juce::String& text, std::span<float> taps) {
    juce::StringArray fields;
    fields.addTokens(text.trimCharactersAtStart("["), " ;", "");
    const size_t count = std::min(taps.size(), static_cast<size_t>(fields.size()));
    for (size_t i = 0; i < count; ++i)
        taps[i] = fields[static_cast<int>(i)].getFloatValue();
}

void readNumbers(const juce::String& text, std::span<float> taps) {
    std::istringstream stream(text.toStdString());
    // Keeps the decimal point a point, whatever locale the host has set.
    stream.imbue(std::locale::classic());
    if (stream.peek() == '[')
        stream.ignore();
    // A number beyond float's range, such as 1e39, still parses as a double; reading into a float
    // would fail there and end the list.
    double value = 0.0;
    for (size_t i = 0; i < taps.size() && stream >> value; ++i)
        taps[i] = static_cast<float>(value);
}

bool isBase64Digit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool readBase64(std::string text, TapBase64 rule, bool bigEndian, std::span<float> taps) {
    if (rule == TapBase64::Lenient)
        std::erase_if(text, [](char c) { return !isBase64Digit(c); });
    const std::string bytes = base64Decode(text);
    // Checked before anything is written, so a refused text leaves the taps zero.
    if (rule == TapBase64::Exact && bytes.size() != taps.size_bytes())
        return false;

    auto* const storage = reinterpret_cast<char*>(taps.data());
    std::copy_n(bytes.data(), std::min(bytes.size(), taps.size_bytes()), storage);
    // Reverses the four bytes of each float: 3F 80 00 00 becomes 00 00 80 3F, which is 1 in
    // memory.
    if (bigEndian)
        for (size_t offset = 0; offset < taps.size_bytes(); offset += sizeof(float))
            std::reverse(storage + offset, storage + offset + sizeof(float));
    return true;
}

} // namespace

TapStatus decodeTaps(const juce::XmlElement& element, TapGrammar grammar, std::span<float> taps) {
    std::fill(taps.begin(), taps.end(), 0.0f);
    const juce::String text = element.getAllSubText();
    if (element.getBoolAttribute("isBinaryData")) {
        const bool bigEndian = grammar.readsByteOrder && element.getBoolAttribute("isBigEndian");
        if (!readBase64(text.toStdString(), grammar.base64, bigEndian, taps))
            return TapStatus::WrongLength;
    } else if (grammar.text == TapText::Fields) {
        readFields(text, taps);
    } else {
        readNumbers(text, taps);
    }
    return zdsp::is_bounded_fir(taps) ? TapStatus::Ok : TapStatus::OutOfRange;
}

juce::String tapsToText(std::span<const float> taps) {
    if (taps.empty())
        return {};
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(std::numeric_limits<float>::max_digits10);
    stream << '[' << taps.front();
    // Exactly one blank between taps, because the `Fields` grammar would read a second one as an
    // extra zero tap.
    for (const float tap : taps.subspan(1))
        stream << ' ' << tap;
    stream << ']';
    return stream.str();
}

juce::String tapsToBase64(std::span<const float> taps) {
    return base64Encode(reinterpret_cast<const unsigned char*>(taps.data()),
                        static_cast<unsigned int>(taps.size_bytes()));
}

// Comparing before subtracting keeps `left_` from going negative. Sixteen filters of 2^20 taps use
// up the budget; after that only a count of 0 succeeds.
bool TapBudget::take(juce::int64 count) {
    if (count < 0 || count > left_)
        return false;
    left_ -= count;
    return true;
}

} // namespace zelvo
