/// The scales on which a float parameter is normalised. A map converts between the plain value that the
/// variable holds and the mapped value that is spread evenly over 0..1.
#pragma once

#include <algorithm>
#include <cmath>

namespace PluginParameters {

/// A plain range, its mapped image, and the conversions between them and 0..1.
template <class T>
class FloatTypeBaseMap {
public:
    virtual ~FloatTypeBaseMap() = default;

    virtual T toMapped(T plain) const { return plain; }
    virtual T fromMapped(T mapped) const { return mapped; }

    /// Also pulls a variable that is out of range back to the nearer bound.
    T getNormalised(T& variable) const {
        if (mappedMin_ == mappedMax_)
            return 0;
        const T mapped = toMapped(variable);
        if (mapped < mappedMin_)
            variable = plainMin_;
        else if (mapped > mappedMax_)
            variable = plainMax_;
        return normaliseMapped(mapped);
    }

    T fromNormalised(T normalised) const {
        if (normalised > 1)
            return plainMax_;
        return normalised < 0 ? plainMin_ : fromMapped(mappedFromNormalised(normalised));
    }

    T normaliseMapped(T mapped) const {
        if (mappedMin_ == mappedMax_ || mapped < mappedMin_)
            return 0;
        return mapped > mappedMax_ ? 1 : (mapped - mappedMin_) / (mappedMax_ - mappedMin_);
    }

    T mappedFromNormalised(T normalised) const {
        if (normalised > 1)
            return mappedMax_;
        return normalised < 0 ? mappedMin_ : mappedMin_ + (mappedMax_ - mappedMin_) * normalised;
    }

    T getMappedClamped(T plain) const { return std::min(std::max(toMapped(plain), mappedMin_), mappedMax_); }

    T getMappedMin() const { return mappedMin_; }
    T getMappedMax() const { return mappedMax_; }

protected:
    void updateMappedMin(T plainMin) {
        plainMin_ = plainMin;
        mappedMin_ = toMapped(plainMin);
    }
    void updateMappedMax(T plainMax) {
        plainMax_ = plainMax;
        mappedMax_ = toMapped(plainMax);
    }

private:
    T plainMin_{};
    T plainMax_{};
    T mappedMin_{};
    T mappedMax_{};
};

template <class T>
class IdentityMap : public FloatTypeBaseMap<T> {};

/// With a factor of 20, the variable is a linear amplitude and the mapped value its level in decibels.
template <class T, int Factor>
class LogMap : public FloatTypeBaseMap<T> {
public:
    T toMapped(T plain) const final {
        return static_cast<T>(Factor * std::log10(std::abs(static_cast<double>(plain))));
    }
    T fromMapped(T mapped) const final {
        return static_cast<T>(std::pow(10.0, static_cast<double>(mapped / T{Factor})));
    }
};

} // namespace PluginParameters
