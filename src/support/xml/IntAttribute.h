/// Integer attributes of XML from outside, read alike on every architecture.
#pragma once

#include "support/LeadingInt.h"

#include <juce_core/juce_core.h>

namespace zelvo {

/// The attribute as `leadingInt` reads it, or `fallback` when the element has no attribute of that name.
/// Stands in for `juce::XmlElement::getIntAttribute`, whose reading wraps a value beyond `int` where `long`
/// is wider than `int`.
inline int intAttribute(const juce::XmlElement& element, juce::StringRef name, int fallback = 0) {
    // One search of the attributes for the common case; an empty value reads 0, as its text does.
    const juce::String& text = element.getStringAttribute(name);
    if (text.isNotEmpty())
        return leadingInt(text.toRawUTF8());
    return element.hasAttribute(name) ? 0 : fallback;
}

} // namespace zelvo
