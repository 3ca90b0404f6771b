/*
 * Splits a fuzzer's input at each line break followed by "@@" into a head and named items, and
 * joins such parts again in the same form.
 */
#include "fuzz/support/Bundle.h"

namespace zelvo::fuzz {
namespace {

constexpr std::string_view kMarker = "\n@@";

/// Removes and returns what stands before the delimiter, which goes too.
std::string takeUntil(std::string_view& bytes, std::string_view delimiter) {
    std::string taken(bytes.substr(0, bytes.find(delimiter)));
    // Without a delimiter the text taken is all that is left, and the sum would pass the end; the
    // clamp then empties the view, which also ends the loop in fromBytes.
    bytes.remove_prefix(std::min(taken.size() + delimiter.size(), bytes.size()));
    return taken;
}

} // namespace

Bundle Bundle::fromBytes(std::string_view bytes) {
    Bundle bundle{.head = takeUntil(bytes, kMarker)};
    // Braces evaluate from left to right, so the name is taken before the content: "a\n@@n\nx"
    // gives the head "a" and the item "n" with "x".
    while (!bytes.empty())
        bundle.items.push_back({takeUntil(bytes, "\n"), takeUntil(bytes, kMarker)});
    return bundle;
}

std::string Bundle::toBytes() const {
    std::string bytes = head;
    for (const auto& [name, content] : items)
        bytes.append(kMarker).append(name).append("\n").append(content);
    return bytes;
}

} // namespace zelvo::fuzz
