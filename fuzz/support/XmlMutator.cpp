/// Most random changes to XML only make it malformed. These change a value, an attribute or a whole element,
/// in the text as it stands, so they also reach the files in a bundle. The rest is left to libFuzzer.

#include "fuzz/support/Bundle.h"

#include <algorithm>
#include <cstdio>
#include <random>

extern "C" size_t LLVMFuzzerMutate(std::uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr auto kNotFound = std::string::npos;
constexpr std::string_view kValues[] = {
    "",      "0",      "1",          "-1",          "2",     "3",    "4",      "5",      "8",
    "9",     "16",     "33",         "64",          "65",    "255",  "1024",   "4097",   "24000",
    "44100", "48000",  "96000",      "65536",       "0.001", "0.5",  "-100",   "1e-30",  "1e9",
    "3e38",  "-3e38",  "1e300",      "nan",         "inf",   "-inf", "192000", "999999", "true",
    "1,12",  "0,6,64", "2147483647", "-2147483648", "false"};
constexpr double kFactors[] = {-1, 0.01, 0.5, 0.9, 1.1, 2, 10, 1000};

class XmlMutator {
public:
    XmlMutator(std::string& text, unsigned seed) : text_(text), random_(seed) {}

    /// False when it changed nothing.
    bool mutate() {
        switch (below(10)) {
        case 0:
        case 1:
            return false;
        case 2:
            return changeElement();
        case 3:
            return changeAttribute();
        case 4:
            return changeContent();
        default:
            return changeValue();
        }
    }

private:
    size_t below(size_t limit) { return random_() % limit; }

    /// Any place where `token` stands, each as likely as the others.
    size_t pick(std::string_view token) {
        size_t picked = kNotFound;
        size_t count = 0;
        for (size_t at = text_.find(token); at != kNotFound; at = text_.find(token, at + 1))
            if (below(++count) == 0)
                picked = at;
        return picked;
    }

    static std::string mutateBytes(std::string bytes) {
        constexpr size_t kRoom = 64;
        const size_t size = bytes.size();
        bytes.resize(size + kRoom);
        bytes.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(bytes.data()), size, bytes.size()));
        return bytes;
    }

    std::string anotherValue(const std::string& value) {
        const size_t kind = below(5);
        if (kind == 0)
            return mutateBytes(value);
        if (kind > 1)
            return std::string(kValues[below(std::size(kValues))]);
        char scaled[32];
        std::snprintf(scaled, sizeof scaled, "%.9g",
                      std::strtod(value.c_str(), nullptr) * kFactors[below(std::size(kFactors))]);
        return scaled;
    }

    /// Changes what lies between `start` and the next of the `delimiters`.
    bool changeToken(size_t start, std::string_view delimiters) {
        const size_t end = text_.find_first_of(delimiters, start);
        if (end == kNotFound)
            return false;
        text_.replace(start, end - start, anotherValue(text_.substr(start, end - start)));
        return true;
    }

    bool changeValue() {
        const size_t at = pick("=\"");
        return at != kNotFound && changeToken(at + 2, "\"");
    }

    /// The first or all of the numbers in an element.
    bool changeContent() {
        const size_t at = pick(">");
        return at != kNotFound && changeToken(at + 1, below(2) == 0 ? " <" : "<");
    }

    /// Drops an attribute, or puts something before it, such as another from the dictionary.
    bool changeAttribute() {
        const size_t at = pick("=\"");
        if (at == kNotFound)
            return false;
        const size_t start = text_.rfind(' ', at);
        const size_t end = text_.find('"', at + 2);
        if (start == kNotFound || end == kNotFound)
            return false;
        if (below(2) == 0)
            text_.erase(start, end + 1 - start);
        else
            text_.insert(start, mutateBytes(""));
        return true;
    }

    /// Drops or repeats an element, or puts something before it.
    bool changeElement() {
        const size_t start = pick("<");
        const size_t end = endOfElement(start);
        if (end == kNotFound)
            return false;
        const size_t kind = below(3);
        if (kind == 0)
            text_.erase(start, end - start);
        else
            text_.insert(start, kind == 1 ? text_.substr(start, end - start) : mutateBytes(""));
        return true;
    }

    size_t endOfElement(size_t start) const {
        const size_t tagEnd = text_.find('>', start);
        if (tagEnd == kNotFound)
            return kNotFound;
        if (text_[tagEnd - 1] == '/')
            return tagEnd + 1;
        const size_t nameEnd = text_.find_first_of(" >", start);
        const std::string closing = "</" + text_.substr(start + 1, nameEnd - start - 1) + ">";
        const size_t at = text_.find(closing, tagEnd);
        return at == kNotFound ? kNotFound : at + closing.size();
    }

    std::string& text_;
    std::mt19937 random_;
};

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(std::uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::string text(zelvo::fuzz::asText(data, size));
    if (!XmlMutator(text, seed).mutate() || text.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::copy(text.begin(), text.end(), data);
    return text.size();
}
