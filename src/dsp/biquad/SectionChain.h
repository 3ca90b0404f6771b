/// Runs sections in series over a stretch of audio, in place. The vector kernel is fastest on many sections
/// at once, so they are collected first, across cascades. Lives on the stack and allocates nothing.
#pragma once

#include "support/FlushToZero.h"

#include <array>
#include <span>

class GPBiquad;

namespace zelvo {

class SectionChain {
public:
    SectionChain(std::span<float* const> channels, int start, int numSamples)
        : channels_(channels), start_(start), numSamples_(numSamples) {}

    /// A section that is disabled, or not prepared for all the channels, is left out.
    void add(GPBiquad& section);
    /// Runs what was added since the last call.
    void run();

private:
    static constexpr size_t kCapacity = 20;

    void runPair(size_t firstChannel, const float* coefficients);

    /// FIR designs filter long decaying impulses outside any audio block.
    FlushToZero flushToZero_;
    std::span<float* const> channels_;
    int start_;
    int numSamples_;
    std::array<GPBiquad*, kCapacity> sections_{};
    size_t numSections_ = 0;
};

} // namespace zelvo
