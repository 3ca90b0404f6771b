/// The audio that the fuzzers play: loud bass with clicks, which sets limiters and detectors to work.
#pragma once

#include <span>

namespace zelvo::fuzz {

inline void fillWithTestSignal(std::span<float> samples, size_t channel) {
    constexpr size_t kPeriod = 256;
    constexpr size_t kClickSpacing = 97;
    for (size_t i = 0; i < samples.size(); ++i) {
        const float sawtooth = static_cast<float>((i + 40 * channel) % kPeriod) / kPeriod - 0.5f;
        samples[i] = i % kClickSpacing == 0 ? 1.0f : 1.6f * sawtooth;
    }
}

} // namespace zelvo::fuzz
