/*
 * Passes whole documents to parseXml and checks whether a tree comes back and, for an ordinary
 * document, what the tree holds. The accept-or-refuse cases go through parses, which drops the
 * tree, and build their long inputs with repeated. Together they fix the nesting bound, the markup
 * that must not disguise nesting, and where text may follow a processing instruction.
 */
#include "support/xml/GuardedXml.h"

#include <gtest/gtest.h>

namespace zelvo {
namespace {

std::string repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

bool parses(const std::string& text) {
    return parseXml(text.data(), text.size()) != nullptr;
}

TEST(GuardedXml, ReadsOrdinaryDocuments) {
    const auto root = parseXml("<?xml version='1.0'?><!DOCTYPE r><!-- <a> & -->"
                               "<r 0='a/>&amp;&#x41;&#66;'><filter:2/><![CDATA[<<&]]></r>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("0"), "a/>&AB");
    EXPECT_NE(root->getChildByName("filter:2"), nullptr);
    EXPECT_EQ(root->getAllSubText(), "<<&");
    // A byte order mark may come first, and 200 siblings still reach only level two, as a closed
    // element gives its level back.
    EXPECT_TRUE(parses("\xEF\xBB\xBF<r>" + repeated("<a></a><b/>", 100) + "</r>"));
}

TEST(GuardedXml, StopsAtSixtyFourLevels) {
    EXPECT_TRUE(parses(repeated("<a>", 64) + repeated("</a>", 64)));
    EXPECT_FALSE(parses(repeated("<a>", 65) + repeated("</a>", 65)));
}

TEST(GuardedXml, SeesThroughHiddenNesting) {
    const std::string deep = repeated("<a>", 100000);
    // The bytes C0 BC are an overlong UTF-8 form of '<'. Their literal ends before "a>" because
    // 'a' is a hex digit and would extend the escape.
    const std::string attacks[] = {
        deep,
        repeated("<a b='/>'>", 100000),
        repeated("<a><!-- </a> -->", 100000),
        "<r>&" + deep + ";</r>",
        "<r><x \"" + deep + "\"/></r>",
        "<!DOCTYPE r [<!ENTITY e \"" + deep + "\">]><r>&e;</r>",
        "<r>" + repeated("\xC0\xBC"
                         "a>",
                         100000),
        "<r>&#x",
    };
    for (const std::string& text : attacks)
        EXPECT_FALSE(parses(text)) << text.substr(0, 40);
}

// Blanks, comments and further instructions do not lift the refusal, and an entity counts as text.
// Text before the instruction is accepted.
TEST(GuardedXml, RefusesTextAfterAnInstruction) {
    EXPECT_FALSE(parses("<r><?a?>text</r>"));
    EXPECT_FALSE(parses("<r><?a?> <!-- b --> <?c?><!-- d -->&amp;</r>"));
    EXPECT_TRUE(parses("<r>text<?a?> <!-- b --> <c/><?d?></r>"));
}

} // namespace
} // namespace zelvo
