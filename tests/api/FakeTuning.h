/// Lets a configuration name the programmable processor.
#pragma once

#include "engine/PluginRegistry.h"
#include "tests/engine/FakeProcessor.h"
#include "tests/support/host/TestHost.h"

namespace zelvo::test {

/// One `FakeProcessor`, and the presets "Main" (index 0, loaded), "Other" (1) and "last" (2).
inline Tuning fakeTuning(int outputChannels = 2) {
    PluginRegistry::registerPlugin("Fake", FakeProcessor::create, "Fake", 0, 0, 2, 2);
    return {.types = {"Fake"},
            .outputChannels = outputChannels,
            .otherPresets = {{"last", "<Fake/>"}, {"Other", "<Fake/>"}}};
}

[[noreturn]] inline void throwBroken() {
    throw std::runtime_error("broken");
}

} // namespace zelvo::test
