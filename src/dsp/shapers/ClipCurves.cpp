/*
 * Evaluates the curves one value at a time, without state. The clippers work on the magnitude and
 * put the sign back, so they are odd functions.
 */
#include "dsp/shapers/ClipCurves.h"

#include <algorithm>
#include <cmath>

namespace zelvo {
namespace {

/// The Padé approximant of tanh, which is exactly 1 at 3.
double rationalTanh(double t) {
    return t > 3.0 ? 1.0 : t * (27.0 + t * t) / (27.0 + 9.0 * t * t);
}

} // namespace

double hardClip(double x, double limit) {
    return std::clamp(x, -limit, limit);
}

double softClip(double x, double soft, double hard) {
    const double excess = std::abs(x) - soft;
    const double span = hard - soft;
    // Below the knee `hardClip` changes nothing; with a span of 0 it clips at `soft` and avoids a
    // division by zero. With limits 0.5 and 1, an input of 1 gives 0.5 + 0.5 * 28/36 = 0.889.
    if (excess < 0.0 || span == 0.0)
        return hardClip(x, soft);
    return std::copysign(soft + span * rationalTanh(excess / span), x);
}

double tanhClip(double x, double knee) {
    constexpr double kLeastHeadroom = 1e-7;
    const double excess = std::abs(x) - knee;
    const double headroom = 1.0 - knee + kLeastHeadroom;
    return excess < 0.0 ? x : std::copysign(knee + headroom * std::tanh(excess / headroom), x);
}

double tubeCurve(double x, double distortion, double workingPoint) {
    constexpr double kNearTheLimit = 1e-5;
    const double offset = x - workingPoint;
    const double opening = -std::expm1(-distortion * offset);
    // At the working point the quotient is 0/0, so its limit replaces it.
    const double bent = std::abs(opening) < kNearTheLimit ? 1.0 / distortion : offset / opening;
    return bent - workingPoint / std::expm1(distortion * workingPoint);
}

} // namespace zelvo
