/// How a processor shows a linear gain to the host.
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace zelvo {

/// 0.5 gives "-6.02 dB".
inline juce::String decibelText(float gain) {
    return juce::String(20.0f * std::log10(gain), 2) + " dB";
}

} // namespace zelvo
