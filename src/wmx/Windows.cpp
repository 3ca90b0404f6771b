/*
 * Computes window and weight arrays, and fades out the end of a filter with half a Hann window.
 */
#include "wmx/Windows.h"

#include "wmx/sizing/ArraySizing.h"

#include <cmath>
#include <numbers>

namespace ZelvoWmxEigen::wmxEigen {

using Eigen::Index;

Eigen::ArrayXf hannWindow(Index length) {
    Eigen::ArrayXf window(checkedSize(length));
    for (Index i = 0; i < (length + 1) / 2; ++i) {
        const float cycles = static_cast<float>(i + 1) / static_cast<float>(length + 1);
        // Fills both ends at once; an odd length writes its middle element twice, with the same
        // value.
        window[i] = window[length - 1 - i] = 0.5f * (1 - std::cos(2 * std::numbers::pi_v<float> * cycles));
    }
    return window;
}

Eigen::ArrayXf triangularWeights(Index length) {
    Eigen::ArrayXf weights(checkedSize(length));
    for (Index i = 0; i < length; ++i) {
        const float rising = static_cast<float>(2 * i) / static_cast<float>(length + 1);
        weights[i] = i == 0 || i > (length + 1) / 2 ? 2 - rising : rising;
    }
    return weights;
}

Eigen::ArrayXf cutAndFadeOut(const Eigen::ArrayXf& taps, Index length) {
    Eigen::ArrayXf result = copyZeroPadded(taps, length);
    // Length 8 gives a window of 4, whose last three values 0.905, 0.905 and 0.345 scale the last
    // three taps; below 4 nothing fades.
    if (const Index quarter = length / 4; quarter > 0)
        result.tail(quarter + 1) *= hannWindow(2 * quarter).tail(quarter + 1);
    return result;
}

} // namespace ZelvoWmxEigen::wmxEigen
