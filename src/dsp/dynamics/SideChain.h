/// The time base of the dynamics. Levels and gains are computed once per side-chain block, a "tick", and
/// kept at that block's last sample in arrays as long as the audio block.
#pragma once

#include <cmath>

namespace zelvo {

struct SideChain {
    float sampleRate = 0.0f;
    int blockSize = 0;
    /// Samples a tick.
    int tickSize = 0;

    /// Ticks are scanned four samples at a time, and must fill the block exactly.
    bool isValid() const { return tickSize > 0 && tickSize % 4 == 0 && blockSize % tickSize == 0; }
    float tickRate() const { return sampleRate / static_cast<float>(tickSize); }

    /// Calls `visit` with the index of each tick's last sample.
    template <class Visit>
    void forEachTick(Visit visit) const {
        for (int end = tickSize - 1; end < blockSize; end += tickSize)
            visit(end);
    }

    bool operator==(const SideChain&) const = default;
};

inline float gainOfDb(float gainDb) {
    constexpr float kNepersPerDb = 0.115129255f;
    return std::exp(gainDb * kNepersPerDb);
}

} // namespace zelvo
