/*
 * Reads a host's sample formats and block length from the text of a bundle's item, and writes them
 * back in the same order. The numbers are taken from left to right, but each is checked alone, so
 * a bad one leaves just its own field as it was. When the item occurs more than once, later valid
 * values win.
 */
#include "fuzz/support/Stream.h"

#include "zelvo/zelvo.h"

#include <cstdlib>
#include <limits>

namespace zelvo::fuzz {
namespace {

/// The next decimal number of the text, or -1 when there is none or it does not fit an int.
int takeNumber(const char*& text) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    const bool read = end != text;
    // Without digits, `end` stays where the text began, so later reads fail too: "4097 x 480"
    // gives 4097, -1, -1.
    text = end;
    return read && number >= -1 && number <= std::numeric_limits<int>::max() ? static_cast<int>(number) : -1;
}

} // namespace

bool Stream::isInputFormat(int format) {
    const int encoding = format & ~ZELVO_FORMAT_PLANAR;
    return format == ZELVO_FORMAT_JUCE_BUFFER ||
           (encoding >= ZELVO_FORMAT_INT16 && encoding <= ZELVO_FORMAT_INT24_PACKED);
}

bool Stream::isOutputFormat(int format) {
    // Dropping the flag turns 8196 into 4, interleaved float; as an input format, 8196 is above 6
    // and fails.
    return isInputFormat(format & ~ZELVO_FORMAT_ADD);
}

Stream Stream::of(const Bundle& input) {
    Stream stream;
    for (const auto& [name, content] : input.items) {
        if (name != kStreamItem)
            continue;
        const char* text = content.c_str();
        const int inputFormat = takeNumber(text);
        const int outputFormat = takeNumber(text);
        const int frames = takeNumber(text);
        if (isInputFormat(inputFormat))
            stream.inputFormat = inputFormat;
        if (isOutputFormat(outputFormat))
            stream.outputFormat = outputFormat;
        if (frames >= 1 && frames <= kMaxFrames)
            stream.blockFrames = frames;
    }
    return stream;
}

std::string Stream::toText() const {
    return std::to_string(inputFormat) + " " + std::to_string(outputFormat) + " " +
           std::to_string(blockFrames);
}

} // namespace zelvo::fuzz
