/// The parameters that a processor opens to meta-parameter mappings, as a Markdown table.
#pragma once

#include "framework/ZelvoPluginProcessor.h"

namespace zelvo::docs {

/// Finds the attribute behind each id by trying it, which changes the processor's settings.
juce::String mappingTable(ZelvoPluginProcessor& processor);

} // namespace zelvo::docs
