/*
 * Decodes short tap lists from FIR elements under several grammars and checks the values and the
 * status. Each case names a grammar, a form and a content; `decode` turns them into an XML element
 * and passes it to decodeTaps. The writers and the tap budget are tested separately.
 */
#include "dsp/taps/TapCoding.h"

#include <gtest/gtest.h>

#include <array>

namespace zelvo {
namespace {

using Taps = std::array<float, 3>;
enum class Form { Text, LittleEndian, BigEndian };

struct Case {
    TapGrammar grammar;
    Form form;
    const char* content;
    Taps expected;
    TapStatus status = TapStatus::Ok;
};

// Text content carries both flags as false; the binary forms differ only in the byte order flag.
TapStatus decode(const Case& c, Taps& taps) {
    juce::XmlElement fir("FIR");
    fir.setAttribute("isBinaryData", c.form != Form::Text);
    fir.setAttribute("isBigEndian", c.form == Form::BigEndian);
    fir.addTextElement(c.content);
    return decodeTaps(fir, c.grammar, taps);
}

// The base64 texts were packed with Python's struct module.
TEST(TapCoding, EachGrammarReadsItsOwnWay) {
    // The grammars differ in how they treat repeated spaces, line breaks, stray characters and
    // lists that are too short or too long. kQuavTaps reads the same binary text alike whichever
    // byte order is stated.
    const Case cases[] = {
        {kQuavTaps, Form::Text, "[[0.5 -0.25;1e-1]", {0.5f, -0.25f, 0.1f}},
        {kQuavTaps, Form::Text, "0.5  0.25 1", {0.5f, 0.0f, 0.25f}},
        {kSfxTaps, Form::Text, "0.5\n0.25 x", {0.5f, 0.0f, 0.0f}},
        {kMimoTaps, Form::Text, "[0.5  -0.25\n0.1 7]", {0.5f, -0.25f, 0.1f}},
        {kMimoTaps, Form::Text, "[0.5 x 0.25", {0.5f, 0.0f, 0.0f}},
        {kMimoTaps, Form::Text, " [0.5 0.25]", {}},
        {kMimoTaps, Form::LittleEndian, "AAAAPwAAgL7NzMw9", {0.5f, -0.25f, 0.1f}},
        {kMimoTaps, Form::BigEndian, "PwAAAL6AAAA9zMzN", {0.5f, -0.25f, 0.1f}},
        {kQuavTaps, Form::BigEndian, "AAAAPwAAgL7NzMw9", {0.5f, -0.25f, 0.1f}},
        {kQuavTaps, Form::LittleEndian, "AAAAPwAAgL4=", {}, TapStatus::WrongLength},
        {kMimoTaps, Form::LittleEndian, "AAAAPwAA\ngL7NzMw9", {}, TapStatus::WrongLength},
        {kSfxTaps, Form::BigEndian, "PwAAAL6AAAA=", {0.5f, -0.25f, 0.0f}},
        {kFilterBankTaps, Form::LittleEndian, " AAAAPwAA\ngL7N*zMw9AAAAPw==", {0.5f, -0.25f, 0.1f}},
    };
    for (const Case& c : cases) {
        // The nines show that decoding writes each tap: missing ones become 0, and so do the taps
        // of a refused text.
        Taps taps{9.0f, 9.0f, 9.0f};
        EXPECT_EQ(decode(c, taps), c.status) << c.content;
        EXPECT_EQ(taps, c.expected) << c.content;
    }
}

// 2^20 is the most gain that taps may have: sum |h| is what a full-scale input can be amplified by.
TEST(TapCoding, ReportsTapsThatAreNotFiniteOrTooLoud) {
    // The outer status is the expected one; the status inside `Case` keeps its default and is not
    // read. The last two cases straddle the bound: 3 * 349526 = 1048578 is above 1048576, and 3 *
    // 349525 = 1048575 is below. The negative tap shows that magnitudes are summed.
    const struct {
        Case c;
        TapStatus status;
    } cases[] = {
        {{kQuavTaps, Form::Text, "1 nan"}, TapStatus::OutOfRange},
        {{kMimoTaps, Form::Text, "1 1e39"}, TapStatus::OutOfRange},
        {{kSfxTaps, Form::LittleEndian, "AAAAPwAAwH8AAIA/"}, TapStatus::OutOfRange},
        {{kFilterBankTaps, Form::Text, "[3e38]"}, TapStatus::OutOfRange},
        {{kMimoTaps, Form::Text, "[-349526 349526 349526]"}, TapStatus::OutOfRange},
        {{kMimoTaps, Form::Text, "[-349525 349525 349525]"}, TapStatus::Ok},
    };
    for (const auto& [c, status] : cases) {
        Taps taps{};
        EXPECT_EQ(decode(c, taps), status) << c.content;
    }
}

TEST(TapCoding, WritesBothForms) {
    const Taps taps{0.5f, -0.25f, 0.1f};
    // Nine significant digits are enough to read the same float back.
    EXPECT_EQ(tapsToText(taps), "[0.5 -0.25 0.100000001]");
    EXPECT_EQ(tapsToText({}), "");
    EXPECT_EQ(tapsToBase64(taps), "AAAAPwAAgL7NzMw9");
}

TEST(TapBudget, RefusesNegativeCountsAndMoreThanIsLeft) {
    TapBudget budget;
    EXPECT_FALSE(budget.take(-1));
    EXPECT_TRUE(budget.take(TapBudget::kTapsPerFile - 1));
    // A refused request takes nothing, so the one tap that is left can still be taken.
    EXPECT_FALSE(budget.take(2));
    EXPECT_TRUE(budget.take(1));
}

} // namespace
} // namespace zelvo
