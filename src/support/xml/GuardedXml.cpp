#include "support/xml/GuardedXml.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace zelvo {
namespace {

constexpr auto kNotFound = std::string_view::npos;

/// JUCE also decodes overlong sequences, which could spell a "<" that a scan of the bytes misses.
bool isStrictUtf8(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead == 0xC0 || lead == 0xC1 || (lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90))
            return false;
    }
    return juce::CharPointer_UTF8::isValidString(text.data(), static_cast<int>(text.size()));
}

/// `name` is what stands between "&" and ";".
bool isReferenceName(std::string_view name) {
    const auto consistsOf = [](std::string_view text, std::string_view characters) {
        return !text.empty() && text.size() <= 8 && text.find_first_not_of(characters) == kNotFound;
    };
    if (name.starts_with("#x") || name.starts_with("#X"))
        return consistsOf(name.substr(2), "0123456789abcdefABCDEF");
    if (name.starts_with('#'))
        return consistsOf(name.substr(1), "0123456789");
    return name.find_first_of("<>&\"'") == kNotFound;
}

bool hasOnlyWellFormedReferences(std::string_view text) {
    for (size_t start = text.find('&'); start != kNotFound; start = text.find('&', start + 1)) {
        const size_t end = text.find(';', start);
        if (end == kNotFound || !isReferenceName(text.substr(start + 1, end - start - 1)))
            return false;
    }
    return true;
}

/// The length of the comment, CDATA section or processing instruction that opens `text`; 0 for none.
size_t opaqueLength(std::string_view text) {
    static constexpr std::string_view kDelimiters[][2] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& [open, close] : kDelimiters) {
        if (text.starts_with(open)) {
            const size_t end = text.find(close, open.size());
            return end == kNotFound ? text.size() : end + close.size();
        }
    }
    return 0;
}

/// The length of the tag that opens `text`; 0 when it is cut short or holds another "<".
size_t tagLength(std::string_view text) {
    char quote = 0;
    for (size_t i = 1; i < text.size() && text[i] != '<'; ++i) {
        if (quote != 0)
            quote = text[i] == quote ? '\0' : quote;
        else if (text[i] == '"' || text[i] == '\'')
            quote = text[i];
        else if (text[i] == '>')
            return i + 1;
    }
    return 0;
}

/// The length of the character data that opens `text`.
size_t textLength(std::string_view text) {
    return static_cast<size_t>(std::find(text.begin(), text.end(), '<') - text.begin());
}

/// Whether text comes next, comments and white space aside.
bool leadsToText(std::string_view rest) {
    while (!rest.empty()) {
        if (rest.starts_with("<!--"))
            rest.remove_prefix(opaqueLength(rest));
        else if (juce::CharacterFunctions::isWhitespace(rest.front()))
            rest.remove_prefix(1);
        else
            return !rest.starts_with('<');
    }
    return false;
}

bool isSafeToParse(std::string_view text) {
    int depth = 0;
    while (!text.empty()) {
        size_t length = opaqueLength(text);
        if (length == 0) {
            length = text.starts_with('<') ? tagLength(text) : textLength(text);
            const std::string_view token = text.substr(0, length);
            if (token.empty() || !hasOnlyWellFormedReferences(token))
                return false;
            if (token.starts_with("</")) {
                if (--depth <= 0)
                    return true; // the parser stops at the end of the root
            } else if (token.starts_with('<') && !token.starts_with("<!")) {
                if (depth == kMaxXmlDepth)
                    return false;
                depth += token.ends_with("/>") ? 0 : 1;
            }
        } else if (depth > 0 && text.starts_with("<?") && leadsToText(text.substr(length))) {
            return false; // JUCE would loop for ever
        }
        text.remove_prefix(length);
    }
    return true;
}

} // namespace

std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text) {
    const std::string_view bytes = text.toRawUTF8();
    return isStrictUtf8(bytes) && isSafeToParse(bytes) ? juce::parseXML(text) : nullptr;
}

std::unique_ptr<juce::XmlElement> parseXml(const void* bytes, size_t size) {
    // JUCE would read past a byte-order mark that nothing follows.
    constexpr size_t kShortestDocument = std::string_view("<a/>").size();
    if (size < kShortestDocument || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    return parseXml(juce::String::createStringFromData(bytes, static_cast<int>(size)));
}

} // namespace zelvo
