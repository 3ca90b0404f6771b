/// Piecewise cubics through a table y(x) whose x strictly rises or falls. Outside the table the first and
/// last cubics carry on. An interpolator refers to its table and remembers its last query: one thread each.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// Finds the table interval of a query: by bisection, or by hunting while queries stay close together.
template <typename Array>
class Base_interp {
public:
    using Scalar = typename Array::Scalar;

    virtual ~Base_interp() = default;

    Scalar interpolate(Scalar x);

    /// The lower index of the interval that holds `x`, by bisection of the whole table.
    Eigen::Index locateInterval(Scalar x);
    /// The same, searching outwards from the previous result.
    Eigen::Index huntInterval(Scalar x);

    virtual Scalar evaluateInterval(Eigen::Index interval, Scalar x) const = 0;

protected:
    /// Both arrays must outlive the interpolator. Throws std::bad_alloc for fewer than two points.
    Base_interp(const Array& xs, const Array& ys);

    const Array& xs_;
    const Array& ys_;

private:
    bool hasReached(Scalar x, Eigen::Index point) const;
    Eigen::Index bisect(Scalar x, Eigen::Index lower, Eigen::Index upper);

    Eigen::Index lastPoint_;
    Eigen::Index lastInterval_ = 0;
    bool correlated_ = false;
};

/// The cubic Hermite curve with a given slope at every point.
template <typename Array>
class Hermite_interp : public Base_interp<Array> {
public:
    using Scalar = typename Array::Scalar;

    Scalar evaluateInterval(Eigen::Index interval, Scalar x) const final;

protected:
    using SlopeRule = Array (*)(const Array& xs, const Array& ys);

    Hermite_interp(const Array& xs, const Array& ys, SlopeRule computeSlopes);

private:
    Array slopes_;
};

/// Slopes are the mean of the two neighbouring secants: local, unlike a natural spline, and it can overshoot.
template <typename Array>
class Cubic_interp final : public Hermite_interp<Array> {
public:
    Cubic_interp(const Array& xs, const Array& ys);
};

/// Fritsch and Carlson's slopes, which keep the curve monotonic wherever the table is.
template <typename Array>
class PCHIP_interp final : public Hermite_interp<Array> {
public:
    PCHIP_interp(const Array& xs, const Array& ys);
};

extern template class Base_interp<Eigen::ArrayXf>;
extern template class Hermite_interp<Eigen::ArrayXf>;
extern template class Cubic_interp<Eigen::ArrayXf>;
extern template class PCHIP_interp<Eigen::ArrayXf>;

/// A `Cubic_interp` at every query.
void evaluateCubicSpline(Eigen::ArrayXf& result, const Eigen::ArrayXf& xs, const Eigen::ArrayXf& ys,
                         const Eigen::ArrayXf& queries);

/// A `PCHIP_interp` at every query.
Eigen::ArrayXf evaluatePchip(const Eigen::ArrayXf& xs, const Eigen::ArrayXf& ys,
                             const Eigen::ArrayXf& queries);

} // namespace ZelvoWmxEigen::wmxEigen
