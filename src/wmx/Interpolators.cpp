/*
 * Evaluates piecewise cubics in two steps: a search finds the table interval, then a Hermite cubic
 * is computed from the values and slopes at its ends. The slopes are worked out once, at
 * construction, by a rule passed in as a function pointer, and the two curve types differ only in
 * that rule. Both kinds of search end in the same bisection, which records the interval and
 * whether it lies near the previous one; the next query hunts or bisects accordingly. The free
 * functions build a temporary interpolator over the caller's arrays and finish with it before they
 * return.
 */
#include "wmx/Interpolators.h"

#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXf;
using Eigen::Index;

constexpr Index kPointsPerInterval = 2;
/// Successive results at most this far apart make the next search a hunt.
constexpr Index kHuntDistance = 1;

/// The chord across one interval.
struct Secant {
    // Negative when the table's x falls; the slope still comes out right.
    float width;
    float slope;
};

Secant secant(const ArrayXf& xs, const ArrayXf& ys, Index interval) {
    const float width = xs[interval + 1] - xs[interval];
    return {width, (ys[interval + 1] - ys[interval]) / width};
}

int sign(float value) {
    return static_cast<int>(value > 0) - static_cast<int>(value < 0);
}

/// Brodlie's weighted harmonic mean, in a form that cannot overflow; 0 at an extremum.
float pchipInnerSlope(Secant before, Secant after) {
    // Also catches two flat chords, which would make `steeper` 0 below.
    if (sign(before.slope) * sign(after.slope) <= 0)
        return 0;
    const float span = before.width + after.width;
    // The two weights add up to 1. With equal widths and slopes 1 and 3, the result is 1 / ((0.5 +
    // 1.5) / 3) = 1.5, the harmonic mean. Its sign comes from the slopes in the divisor.
    const float weightBefore = (before.width + span) / (3 * span);
    const float weightAfter = (after.width + span) / (3 * span);
    const float gentler = std::min(std::abs(before.slope), std::abs(after.slope));
    const float steeper = std::max(std::abs(before.slope), std::abs(after.slope));
    return gentler / ((weightBefore * before.slope + weightAfter * after.slope) / steeper);
}

/// The three-point estimate, limited so that the outer interval stays monotonic.
float pchipEndSlope(Secant outer, Secant inner) {
    // For equal widths this is (3 · outer - inner) / 2. Outer 1 and inner 4 give -0.5, which
    // becomes 0; outer 1 and inner -5 give 4, which is cut to 3.
    const float slope = ((2 * outer.width + inner.width) * outer.slope - outer.width * inner.slope) /
                        (outer.width + inner.width);
    if (sign(slope) != sign(outer.slope))
        return 0;
    if (sign(outer.slope) != sign(inner.slope) && std::abs(slope) > std::abs(3 * outer.slope))
        return 3 * outer.slope;
    return slope;
}

ArrayXf computeCubicSlopes(const ArrayXf& xs, const ArrayXf& ys) {
    const Index last = xs.size() - 1;
    ArrayXf slopes(xs.size());
    for (Index k = 1; k < last; ++k)
        slopes[k] = 0.5f * secant(xs, ys, k - 1).slope + 0.5f * secant(xs, ys, k).slope;
    slopes[0] = secant(xs, ys, 0).slope;
    // With two points the loop above does nothing, and both ends take the only chord.
    slopes[last] = secant(xs, ys, last - 1).slope;
    return slopes;
}

ArrayXf computePchipSlopes(const ArrayXf& xs, const ArrayXf& ys) {
    // The end rule below needs two intervals, and two points make only one.
    if (xs.size() == kPointsPerInterval)
        return computeCubicSlopes(xs, ys); // The straight line.
    const Index last = xs.size() - 1;
    ArrayXf slopes(xs.size());
    for (Index k = 1; k < last; ++k)
        slopes[k] = pchipInnerSlope(secant(xs, ys, k - 1), secant(xs, ys, k));
    slopes[0] = pchipEndSlope(secant(xs, ys, 0), secant(xs, ys, 1));
    // Mirrored: at this end the last interval is the outer one, so it goes first.
    slopes[last] = pchipEndSlope(secant(xs, ys, last - 1), secant(xs, ys, last - 2));
    return slopes;
}

ArrayXf interpolateAll(Base_interp<ArrayXf>&& interpolator, const ArrayXf& queries) {
    ArrayXf values(queries.size());
    for (Index i = 0; i < queries.size(); ++i)
        values[i] = interpolator.interpolate(queries[i]);
    return values;
}

} // namespace

// For five points, checkedSize(3) + 1 = 4 is the last index. Subtracting first makes the checked
// value negative when there are fewer than two.
template <typename Array>
Base_interp<Array>::Base_interp(const Array& xs, const Array& ys)
    : xs_(xs), ys_(ys), lastPoint_(checkedSize(xs.size() - kPointsPerInterval) + 1) {}

template <typename Array>
auto Base_interp<Array>::interpolate(Scalar x) -> Scalar {
    return evaluateInterval(correlated_ ? huntInterval(x) : locateInterval(x), x);
}

template <typename Array>
Index Base_interp<Array>::locateInterval(Scalar x) {
    return bisect(x, 0, lastPoint_);
}

template <typename Array>
Index Base_interp<Array>::huntInterval(Scalar x) {
    Index lower = lastInterval_;
    Index upper = lower + 1;
    // The old upper point becomes the lower one, so `x` stays bracketed while the step doubles:
    // from interval 10, `upper` goes 11, 12, 14, 18.
    for (Index step = 1; upper < lastPoint_ && hasReached(x, upper); step *= 2) {
        lower = upper;
        upper = std::min(upper + step, lastPoint_);
    }
    // Does nothing if the loop above moved, since `lower` has then been reached.
    for (Index step = 1; lower > 0 && !hasReached(x, lower); step *= 2) {
        upper = lower;
        lower = std::max<Index>(lower - step, 0);
    }
    return bisect(x, lower, upper);
}

// Whether `x` lies at or beyond a point in table order. In a falling table a point equal to `x`
// does not count, so `x` falls in the interval before it; the curve has the same value there from
// both sides.
template <typename Array>
bool Base_interp<Array>::hasReached(Scalar x, Index point) const {
    const bool ascending = xs_[lastPoint_] >= xs_[0];
    return (x >= xs_[point]) == ascending;
}

template <typename Array>
Index Base_interp<Array>::bisect(Scalar x, Index lower, Index upper) {
    // `lower` ends at most one short of the last point, so interval + 1 is a valid index even for
    // queries outside the table.
    while (upper - lower > 1) {
        const Index middle = (lower + upper) / 2;
        (hasReached(x, middle) ? lower : upper) = middle;
    }
    // Must compare before the next line replaces the previous interval.
    correlated_ = std::abs(lower - lastInterval_) <= kHuntDistance;
    lastInterval_ = lower;
    return lower;
}

// The base is built first, so its size check runs before the slope rule reads the table.
template <typename Array>
Hermite_interp<Array>::Hermite_interp(const Array& xs, const Array& ys, SlopeRule computeSlopes)
    : Base_interp<Array>(xs, ys), slopes_(computeSlopes(xs, ys)) {}

// The chord plus a bend. In the usual Hermite basis, large terms cancel far outside the table.
template <typename Array>
auto Hermite_interp<Array>::evaluateInterval(Index interval, Scalar x) const -> Scalar {
    const Secant chord = secant(this->xs_, this->ys_, interval);
    const Scalar distance = x - this->xs_[interval];
    const Scalar t = distance / chord.width;
    // At t = 0 this is the left slope's excess over the chord, at t = 1 minus the right slope's.
    // The distance and (1 - t) factors below cancel it at the two points, so the curve meets both
    // table values and both slopes.
    const Scalar bend =
        (1 - t) * (slopes_[interval] - chord.slope) - t * (slopes_[interval + 1] - chord.slope);
    return this->ys_[interval] + distance * (chord.slope + (1 - t) * bend);
}

template <typename Array>
Cubic_interp<Array>::Cubic_interp(const Array& xs, const Array& ys)
    : Hermite_interp<Array>(xs, ys, computeCubicSlopes) {}

template <typename Array>
PCHIP_interp<Array>::PCHIP_interp(const Array& xs, const Array& ys)
    : Hermite_interp<Array>(xs, ys, computePchipSlopes) {}

// The templates are defined in this source file, so these instantiations are what the header's
// extern declarations link to.
template class Base_interp<ArrayXf>;
template class Hermite_interp<ArrayXf>;
template class Cubic_interp<ArrayXf>;
template class PCHIP_interp<ArrayXf>;

// The values are complete before the assignment, so `result` may be one of the inputs.
void evaluateCubicSpline(ArrayXf& result, const ArrayXf& xs, const ArrayXf& ys, const ArrayXf& queries) {
    result = interpolateAll(Cubic_interp<ArrayXf>(xs, ys), queries);
}

ArrayXf evaluatePchip(const ArrayXf& xs, const ArrayXf& ys, const ArrayXf& queries) {
    return interpolateAll(PCHIP_interp<ArrayXf>(xs, ys), queries);
}

} // namespace ZelvoWmxEigen::wmxEigen
