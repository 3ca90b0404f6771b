/*
 * Runs one table of texts through both leadingInt and intAttribute and expects the same number
 * from each. The table covers values beyond the range of int, leading blanks, signs, and text that
 * stops being a number or never was one. The fallback of intAttribute is then checked apart, with
 * names the element does not have.
 */
#include "support/LeadingInt.h"
#include "support/xml/IntAttribute.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zelvo {
namespace {

TEST(LeadingInt, ReadsAsTheCLibraryDoesWhereLongIsAsWideAsInt) {
    // Out-of-range values clamp instead of wrapping: 4294967306 is 2^32 + 10, which cut to 32 bits
    // would give 10, and -4294967295 would give 1.
    const struct {
        std::string text;
        int value;
    } cases[] = {
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"4294967306", INT_MAX},
        {"-4294967295", INT_MIN},
        {"9223372036854775808", INT_MAX},
        {"-9223372036854775809", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"00000000000000000000000000012", 12},
        {"   42", 42},
        {" \t\n\v\f\r-7x", -7},
        {"+5", 5},
        {"-0", 0},
        {"1e9", 1},
        {"12.9", 12},
        {"two", 0},
        {"", 0},
        {"   ", 0},
        {"0x10", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        {"\xc2\xa0"
         "5",
         0}, // a no-break space is no blank
    };
    juce::XmlElement element("e");
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(leadingInt(text), value) << '"' << text << '"';
        element.setAttribute("n", juce::String::fromUTF8(text.c_str()));
        // The fallback of 99 must not appear for an attribute that is present, even when its text
        // has no number: "two" gives 0.
        EXPECT_EQ(intAttribute(element, "n", 99), value) << '"' << text << '"';
    }
    EXPECT_EQ(intAttribute(element, "N", 99), 99) << "an attribute's name is matched exactly";
    EXPECT_EQ(intAttribute(element, "absent"), 0);
}

} // namespace
} // namespace zelvo
