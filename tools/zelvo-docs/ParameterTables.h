/// A parameter tree as Markdown, one table for each kind of XML element. Like siblings share a table,
/// numbered attributes share a row, and an element that has been described already is only referred to.
#pragma once

#include "framework/ParamGroup.h"

namespace zelvo::docs {

/// Leaves out what no XML holds. Empty for a tree without anything else.
juce::String parameterTables(const PluginParameters::ParamGroup& root);

} // namespace zelvo::docs
