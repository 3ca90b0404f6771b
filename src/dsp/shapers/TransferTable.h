/// A curve sampled evenly over the inputs -4 to 4 and read with linear interpolation.
/// Beyond that range the end segments continue straight. Only construction allocates.
#pragma once

#include <cstddef>
#include <vector>

namespace zelvo {

class TransferTable {
public:
    static constexpr float kRange = 4.0f;

    explicit TransferTable(int numPoints);

    template <class Curve>
    void fill(Curve curve) {
        for (int i = 0; i <= numSegments_; ++i)
            points_[static_cast<size_t>(i)] =
                static_cast<float>(curve(kRange * (2.0 * i - numSegments_) / numSegments_));
    }

    /// Replaces each value by the curve's.
    void apply(float* values, int count) const;

private:
    int numSegments_;
    std::vector<float> points_;
};

} // namespace zelvo
