#include "wmx/Smoothing.h"

#include "wmx/FrequencyGrids.h"
#include "wmx/ResponseTables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::Index;

/// The smoothing window for one fraction of an octave.
class TriangularWindow {
public:
    explicit TriangularWindow(float fraction) : widthPerBin_(fraction * kWidthPerOctave) {
        if (!(fraction > 0))
            throw std::bad_alloc(); // A window of negative size, reported like every other in the toolkit.
    }

    /// Bins on either side of the centre: the window's width is rounded down to an odd number.
    Index halfWidth(Index bin) const {
        constexpr Index kWidest = Index{1} << 30;
        return std::max<Index>(floorIndex(widthPerBin_ * static_cast<float>(bin), kWidest) - 1, 0) / 2;
    }

    /// The first bin whose window is more than three bins wide before rounding; `limit` at most.
    Index firstWideBin(Index limit) const { return floorIndex(3.0 / widthPerBin_ + 1, limit); }

    /// Whether a spectrum reaches far enough for the window to grow to a whole bin.
    bool opensWithin(Index binCount) const { return widthPerBin_ * static_cast<float>(binCount) >= 1; }

    template <typename Real>
    Real meanAround(const Eigen::ArrayX<Real>& spectrum, Index bin) const {
        const Index half = halfWidth(bin);
        const auto centreWeight = static_cast<float>(half + 1);
        const Real scale = 1 / (centreWeight * centreWeight);
        Real mean = 0;
        for (Index offset = -half; offset <= half; ++offset) {
            const Real value = spectrum[std::clamp<Index>(bin + offset, 0, spectrum.size() - 1)];
            mean += scale * (value * static_cast<Real>(half + 1 - std::abs(offset)));
        }
        return mean;
    }

private:
    /// An octave spans 1 / √2 of its centre frequency.
    static constexpr float kWidthPerOctave = 0.7071f;

    float widthPerBin_;
};

template <typename Real>
Eigen::ArrayX<Real> smoothEveryBin(const Eigen::ArrayX<Real>& spectrum, float fraction) {
    const TriangularWindow window(fraction);
    const Index count = spectrum.size();
    Index first = window.firstWideBin(count);
    if constexpr (std::is_same_v<Real, double>) // This form always smooths the top of a short spectrum.
        first = std::clamp<Index>(count - window.halfWidth(count), 0, first);

    Eigen::ArrayX<Real> smoothed = spectrum;
    for (Index bin = first; bin < count; ++bin)
        smoothed[bin] = window.meanAround(spectrum, bin);
    return smoothed;
}

} // namespace

Eigen::ArrayXf smoothFractionalOctave(const Eigen::ArrayXf& spectrum, float fraction) {
    return smoothEveryBin(spectrum, fraction);
}

Eigen::ArrayXd smoothFractionalOctave(const Eigen::ArrayXd& spectrum, float fraction) {
    return smoothEveryBin(spectrum, fraction);
}

Eigen::ArrayXf smoothFractionalOctaveFast(const Eigen::ArrayXf& spectrum, float fraction) {
    constexpr float kTenthOfWindow = 0.07071f;
    const TriangularWindow window(fraction);
    const Index count = spectrum.size();
    const Eigen::ArrayXi bins = fractionalOctaveSampleBins(static_cast<int>(count), fraction, kTenthOfWindow);
    if (!window.opensWithin(count) || bins.size() < 2)
        return spectrum;

    const Eigen::ArrayXf means = bins.unaryExpr([&](int bin) { return window.meanAround(spectrum, bin); });
    return cubicInterpolate(means, bins.cast<float>(),
                            linearFrequencies(count, static_cast<float>(count - 1)));
}

Eigen::ArrayXf smoothMagnitudes(const Eigen::ArrayXf& magnitudes, float fraction) {
    if (magnitudes.size() == 0)
        return {};
    return smoothFractionalOctaveFast(magnitudes, fraction).max(magnitudes.minCoeff());
}

Eigen::ArrayXi fractionalOctaveSampleBins(int binCount, float fraction, float step) {
    if (!(fraction * step > 0))
        return {};
    std::vector<int> bins;
    for (int bin = 0; bin < binCount;) {
        bins.push_back(bin);
        const float next = std::ceil(static_cast<float>(bin) + static_cast<float>(bin + 1) * fraction * step);
        // A tiny increment is lost in the sum.
        bin = std::max(bin + 1, static_cast<int>(floorIndex(next, binCount)));
    }
    return Eigen::ArrayXi::Map(bins.data(), std::ssize(bins));
}

} // namespace ZelvoWmxEigen::wmxEigen
