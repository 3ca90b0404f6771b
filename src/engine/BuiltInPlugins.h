/// The table of the library's processor types, from which the registry is filled.
#pragma once

#include "engine/PluginRegistry.h"

#include <vector>

namespace zelvo {

std::vector<PluginRegistryEntry> builtInPlugins();

} // namespace zelvo
