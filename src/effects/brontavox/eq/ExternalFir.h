/// Reads a ready-made FIR: the mixed-phase filter of a one-channel filter-bank asset. Not for the audio
/// thread.
#pragma once

#include "effects/brontavox/eq/CascadeFir.h"

#include <juce_core/juce_core.h>

class IZelvoPluginProcessorAssets;

namespace zelvo {

struct ExternalFir {
    /// "OK", or why there are no taps.
    juce::String status;
    Fir fir{};
};

ExternalFir readExternalFir(const IZelvoPluginProcessorAssets* assets, const juce::String& path,
                            int sampleRate);

} // namespace zelvo
