/*
 * Keeps the delay lines of several channels in one block of memory, with one shared delay and
 * capacity.
 */
#include "dsp/dynamics/DelayBank.h"

#include <algorithm>

namespace zelvo {

void DelayBank::allocate(int numChannels, int capacity) {
    capacity_ = std::max(capacity, 0);
    const auto length = static_cast<size_t>(capacity_);
    lines_.resize(static_cast<size_t>(std::max(numChannels, 0)));
    // May move the memory, so the loop below points each line at its own stretch again.
    samples_.assign(lines_.size() * length, 0.0f);
    for (size_t c = 0; c < lines_.size(); ++c)
        lines_[c] = {.buffer = samples_.data() + c * length, .capacity = capacity_};
}

void DelayBank::clear() {
    std::fill(samples_.begin(), samples_.end(), 0.0f);
}

void DelayBank::setDelay(int samples) {
    for (zdsp_delay& line : lines_)
        zdsp_delay_set_delay(&line, std::clamp(samples, 0, capacity_));
}

} // namespace zelvo
