/// Several channels delayed by the same number of samples. Only `allocate` allocates.
#pragma once

#include "zdsp/core/delay.h"

#include <cstddef>
#include <vector>

namespace zelvo {

class DelayBank {
public:
    DelayBank() = default;
    DelayBank(DelayBank&&) = default;
    DelayBank& operator=(DelayBank&&) = default;

    /// Silent lines without delay.
    void allocate(int numChannels, int capacity);
    void clear();
    /// Clamped to the capacity.
    void setDelay(int samples);

    int getNumChannels() const { return static_cast<int>(lines_.size()); }
    int getCapacity() const { return capacity_; }

    /// `output` may be `input`.
    void process(int channel, const float* input, float* output, int numSamples) {
        zdsp_delay_process(&lines_[static_cast<size_t>(channel)], input, output, numSamples);
    }

private:
    int capacity_ = 0;
    std::vector<float> samples_;
    std::vector<zdsp_delay> lines_;
};

} // namespace zelvo
