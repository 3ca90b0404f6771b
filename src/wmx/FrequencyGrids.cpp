/*
 * Lays out frequency axes and maps frequencies back to indices. The index lookups pass through one
 * clamp, except for the walk, which compares neighbouring points of a given grid.
 */
#include "wmx/FrequencyGrids.h"

#include "wmx/sizing/ArraySizing.h"

#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::Index;

template <typename Real>
Eigen::ArrayX<Real> logSpaced(Index count, Real firstHz, Real lastHz) {
    // Filling with the last frequency makes the end exact and spares a single point the division
    // by count - 1. Four points from 100 to 800 Hz are 100, 200, 400 and 800.
    auto grid = Eigen::ArrayX<Real>::Constant(checkedSize(count), lastHz).eval();
    const Real octaves = std::log2(lastHz / firstHz);
    for (Index i = 0; i < count - 1; ++i)
        grid[i] = firstHz * std::exp2(static_cast<Real>(i) * (octaves / static_cast<Real>(count - 1)));
    return grid;
}

} // namespace

Eigen::ArrayXf linearFrequencies(Index count, float lastHz) {
    return Eigen::ArrayXf::LinSpaced(checkedSize(count), 0, lastHz);
}

Eigen::ArrayXf logSpacedFrequencies(Index count, float firstHz, float lastHz) {
    return logSpaced(count, firstHz, lastHz);
}

Eigen::ArrayXd logSpacedFrequencies(Index count, double firstHz, double lastHz) {
    return logSpaced(count, firstHz, lastHz);
}

Index floorIndex(double position, Index last) {
    // The clamp precedes the cast, which is undefined for values out of range. `fmax` goes first
    // because it turns NaN into 0. `last` must not be negative.
    return static_cast<Index>(std::fmin(std::fmax(position, 0.0), static_cast<double>(last)));
}

Index nearestIndex(double position, Index last) {
    return floorIndex(position + 0.5, last);
}

Index nearestLogGridPoint(float frequencyHz, float firstHz, float lastHz, Index count) {
    const float octavesPerPoint = std::log2(lastHz / firstHz) / static_cast<float>(count - 1);
    // On the grid 100, 200, 400, 800, a frequency of 300 Hz lies 1.58 steps up and gives index 2.
    return nearestIndex(std::log2(frequencyHz / firstHz) / octavesPerPoint, count - 1);
}

int logGridIndex(float frequencyHz, float highHz, float lowHz, int count) {
    constexpr float kLowestHz = 0.5f;
    constexpr float kHighestHz = 192000;
    // Negating the whole chain makes NaN fail as well.
    if (count < 1 ||
        !(kLowestHz <= lowHz && lowHz <= frequencyHz && frequencyHz <= highHz && highHz <= kHighestHz))
        return -1;
    return static_cast<int>(nearestLogGridPoint(frequencyHz, lowHz, highHz, count));
}

Index walkToFrequency(const Eigen::ArrayXf& grid, float frequencyHz, Index start, Index fallback) {
    // A tie moves on to the upper point. The last point is never returned from here, and a start
    // above the target returns at once.
    for (Index i = start; i + 1 < grid.size(); ++i)
        if (std::abs(grid[i] - frequencyHz) < std::abs(grid[i + 1] - frequencyHz))
            return i;
    return fallback;
}

} // namespace ZelvoWmxEigen::wmxEigen
