/// Filter coefficients as the content of an XML element: decimal text, or base64 of 32-bit floats.
/// The file formats differ in small ways that stored files rely on, so each names its own grammar.
#pragma once

#include <juce_core/juce_core.h>

#include <span>
#include <vector>

namespace zelvo {

/// What the writers put into the root's "xmlns". No reader looks at it.
inline constexpr const char* kFilterFileNamespace = "urn:zelvo:filters";

enum class TapText {
    /// Every blank and every ";" ends a field, so two in a row give a zero tap. Leading "[" are dropped.
    Fields,
    /// Numbers between any white space, up to the first thing that is none. One leading "[" is dropped.
    Numbers
};

enum class TapBase64 {
    /// Ends at the first foreign character, and must hold exactly the taps asked for.
    Exact,
    /// Skips foreign characters; surplus bytes are dropped and missing ones are zero.
    Lenient
};

struct TapGrammar {
    TapText text;
    TapBase64 base64;
    /// Whether "isBigEndian" counts. Without it, binary taps are always little-endian.
    bool readsByteOrder;
};

inline constexpr TapGrammar kFilterBankTaps{TapText::Fields, TapBase64::Lenient, false};
inline constexpr TapGrammar kQuavTaps{TapText::Fields, TapBase64::Exact, false};
inline constexpr TapGrammar kMimoTaps{TapText::Numbers, TapBase64::Exact, true};
inline constexpr TapGrammar kSfxTaps{TapText::Fields, TapBase64::Lenient, true};

enum class TapStatus {
    Ok,
    /// Exact base64 of another length; the taps are all zero.
    WrongLength,
    /// The taps were read, and one is infinite or NaN, or together they could drive full-scale input out of
    /// float's range (zdsp/core/filter_bounds.h).
    OutOfRange
};

/// Fills `taps` from all the text inside `element`, as its "isBinaryData" says. Taps without a value are 0.
[[nodiscard]] TapStatus decodeTaps(const juce::XmlElement& element, TapGrammar grammar,
                                   std::span<float> taps);

/// "[0.5 0.25]", with the nine digits that bring every float back exactly. No taps give an empty text.
juce::String tapsToText(std::span<const float> taps);

/// Padded base64 of the taps as little-endian floats.
juce::String tapsToBase64(std::span<const float> taps);

/// Whether a file may claim this many channels.
constexpr bool isFileChannelCount(int count) {
    constexpr int kMostChannels = 64;
    return count >= 0 && count <= kMostChannels;
}

/// Files count channels from 1. Null for a number outside the list.
template <class Channel>
Channel* numberedChannel(std::vector<Channel>& channels, int number) {
    return number >= 1 && number <= std::ssize(channels) ? &channels[number - 1] : nullptr;
}

/// Bounds the memory that the tap counts of one file can claim. Ask before sizing each filter.
class TapBudget {
public:
    static constexpr juce::int64 kTapsPerFile = 1 << 24;

    /// False, and nothing taken, when `count` is negative or more than is left.
    [[nodiscard]] bool take(juce::int64 count);

private:
    juce::int64 left_ = kTapsPerFile;
};

} // namespace zelvo
