/*
 * Designs digital Butterworth filters in polynomial form. The poles of a unit low-pass become a
 * numerator and a denominator, a change of variable moves these to the wanted band, and the
 * bilinear transform makes them digital. The band edges are prewarped with the same design rate
 * that the bilinear transform uses; the two must agree, or the edges land elsewhere. Coefficients
 * stay complex until the last step, which keeps their real parts.
 */
#include "wmx/IirDesign.h"

#include "wmx/SpecialFunctions.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::Index;
using Polynomial = Eigen::ArrayXcd;

/// The sample rate whose Nyquist frequency is 1.
constexpr double kDesignRate = 2.0;

Index degree(const Polynomial& polynomial) {
    return polynomial.size() - 1;
}

Index commonDegree(const Polynomial& numerator, const Polynomial& denominator) {
    return std::max(degree(numerator), degree(denominator));
}

/// The coefficient of one power of the variable.
template <typename Array>
auto& term(Array& polynomial, Index exponent) {
    return polynomial[polynomial.size() - 1 - exponent];
}

double power(double base, Index exponent) {
    return std::pow(base, static_cast<double>(exponent));
}

template <typename Array>
void normalize(Array& numerator, Array& denominator) {
    if (denominator.size() == 0)
        return;
    // Stops at the last coefficient at the latest, so the denominator never becomes empty. For
    // example, 2 over [0, 2, 4] becomes 1 over [1, 2].
    Index leading = 0;
    while (leading + 1 < denominator.size() && denominator[leading] == 0.0)
        ++leading;
    const typename Array::Scalar scale = 1.0 / denominator[leading];
    numerator *= scale;
    // `eval` is needed because the right side reads the array that is being resized.
    denominator = (denominator.tail(denominator.size() - leading) * scale).eval();
}

/// Replaces both polynomials by `substitute(polynomial, order)`, which clears the fractions of a change of
/// variable with the same factor in each.
template <typename Substitute>
void changeVariable(Polynomial& numerator, Polynomial& denominator, Substitute substitute) {
    // Taken before either polynomial is replaced, as both must be multiplied by the same factor
    // for it to cancel in the ratio.
    const Index order = commonDegree(numerator, denominator);
    numerator = substitute(numerator, order);
    denominator = substitute(denominator, order);
    normalize(numerator, denominator);
}

/// Adds factor · s^shift · (s² + centre²)^exponent to `sum`.
void addResonance(Polynomial& sum, std::complex<double> factor, Index shift, double centre, Index exponent) {
    // Binomial expansion: factor 1, shift 1, centre 2 and exponent 2 add s⁵ + 8s³ + 16s. `sum`
    // must already reach degree shift + 2 · exponent.
    for (Index k = 0; k <= exponent; ++k)
        term(sum, shift + 2 * k) += factor * binomial(exponent, k) * power(centre * centre, exponent - k);
}

/// (z + 1)^order · analog(2 · sampleRate · (z - 1) / (z + 1)).
Eigen::ArrayXd bilinearPolynomial(const Polynomial& analog, Index order, double sampleRate) {
    Eigen::ArrayXd digital = Eigen::ArrayXd::Zero(order + 1);
    for (Index i = 0; i <= degree(analog); ++i) {
        // Each s^i becomes (2 · sampleRate)^i · (z - 1)^i · (z + 1)^(order - i). Index k + l
        // counts down from the highest power of z: s + 4 at rate 2 gives 4(z - 1) + 4(z + 1), or
        // [8, 0].
        const double factor = term(analog, i).real() * power(2 * sampleRate, i);
        for (Index k = 0; k <= i; ++k)
            for (Index l = 0; l <= order - i; ++l)
                digital[k + l] += factor * power(-1, k) * binomial(i, k) * binomial(order - i, l);
    }
    return digital;
}

bool suits(CriticalFrequencies frequencies, BandType type) {
    const auto [first, second] = frequencies;
    switch (type) {
    case BandType::LowPass:
    case BandType::HighPass:
        // The ends are excluded because prewarping takes 0 to 0 and 1 to infinity. A second
        // frequency is refused here, while its absence fails the ascending test for bands.
        return 0 < first && first < 1 && second == CriticalFrequencies::kNone;
    case BandType::BandPass:
    case BandType::BandStop:
        return 0 < first && first < second && second < 1;
    }
    return false;
}

/// The analog frequency that the bilinear transform takes to `frequency`.
double prewarped(double frequency) {
    // Half the Nyquist frequency gives 4 · tan(π / 4) = 4.
    return 2 * kDesignRate * std::tan(std::numbers::pi * frequency / kDesignRate);
}

void moveToBand(Polynomial& numerator, Polynomial& denominator, CriticalFrequencies frequencies,
                BandType type) {
    const double low = prewarped(frequencies.first);
    // Means nothing for a single corner, whose cases below read only `low`.
    const double high = prewarped(frequencies.second);
    switch (type) {
    case BandType::LowPass:
        return lowpassToLowpass(numerator, denominator, low);
    case BandType::HighPass:
        return lowpassToHighpass(numerator, denominator, low);
    case BandType::BandPass:
        // The geometric mean and the difference put both edges on the prototype's corner: edges 2
        // and 8 give centre 4 and width 6, and s = 8j maps to (-64 + 16) / 48j = j.
        return lowpassToBandpass(numerator, denominator, std::sqrt(low * high), high - low);
    case BandType::BandStop:
        return lowpassToBandstop(numerator, denominator, std::sqrt(low * high), high - low);
    }
}

template <typename Value>
void correctForPasses(int& passes, Value& cutoff) {
    // n passes halve the power where (f / cutoff)⁴ = 2^(1/n) - 1. Two passes raise the cutoff by
    // about 1.25. The count must be read before it is halved, and an odd count rounds down.
    cutoff *= 1.0 / std::pow(std::exp2(1.0 / passes) - 1.0, 0.25);
    passes /= 2;
}

} // namespace

bool designIirPrototype(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, CriticalFrequencies frequencies,
                        double /*rippleDb*/, BandType type, PrototypeFamily family) {
    // `b` and `a` are written only by the final transform, so a refusal here leaves them
    // untouched. Order 1 as a low-pass at 0.5 becomes 4 / (s + 4), then b = [0.5, 0.5] and a = [1,
    // 0] up to rounding. Band types double the degree.
    if (!suits(frequencies, type) || family != PrototypeFamily::Butterworth)
        return false;

    Eigen::ArrayXcd poles;
    double gain = 0;
    butterworthPrototype(order, poles, gain);

    Polynomial numerator, denominator;
    zpkToTransferFunction({}, poles, gain, numerator, denominator);
    moveToBand(numerator, denominator, frequencies, type);
    bilinearTransform(numerator, denominator, kDesignRate, b, a);
    return true;
}

bool designIirFilter(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, double frequency, double rippleDb,
                     BandType type, PrototypeFamily family) {
    return designIirPrototype(b, a, order, {frequency}, rippleDb, type, family);
}

bool designButterworth(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, double frequency, BandType type) {
    return designButterworthBand(b, a, order, {frequency}, type);
}

bool designButterworthBand(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, CriticalFrequencies frequencies,
                           BandType type) {
    return designIirPrototype(b, a, order, frequencies, 0, type, PrototypeFamily::Butterworth);
}

void butterworthPrototype(int order, Eigen::ArrayXcd& poles, double& gain) {
    poles.resize(checkedSize(order));
    for (int k = 0; k < order; ++k) {
        // The angles lie strictly between 0 and π, so each pole is on the left half of the unit
        // circle, which makes the filter stable. Order 2 gives -0.707 ± 0.707j.
        const double angle = std::numbers::pi * (2 * k + 1) / (2 * order);
        poles[k] = {-std::sin(angle), std::cos(angle)};
    }
    gain = 1;
}

void zpkToTransferFunction(const Eigen::ArrayXcd& zeros, const Eigen::ArrayXcd& poles, double gain,
                           Polynomial& numerator, Polynomial& denominator) {
    numerator = gain * polynomialFromRoots(zeros);
    denominator = polynomialFromRoots(poles);
}

void normalizeTransferFunction(Polynomial& numerator, Polynomial& denominator) {
    normalize(numerator, denominator);
}

void lowpassToLowpass(Polynomial& numerator, Polynomial& denominator, double cutoff) {
    changeVariable(numerator, denominator, [=](const Polynomial& prototype, Index order) {
        Polynomial result = prototype;
        // Multiplying by cutoff^order clears the fractions: 1 / (s + 1) with cutoff 4 becomes 4 /
        // (s + 4).
        for (Index i = 0; i <= degree(prototype); ++i)
            term(result, i) *= power(cutoff, order - i);
        return result;
    });
}

void lowpassToHighpass(Polynomial& numerator, Polynomial& denominator, double cutoff) {
    changeVariable(numerator, denominator, [=](const Polynomial& prototype, Index order) {
        Polynomial result = Polynomial::Zero(order + 1);
        // Multiplying by s^order mirrors the powers: 1 / (s + 1) with cutoff 4 becomes s / (s +
        // 4), with the zero at 0 Hz that a high-pass needs.
        for (Index i = 0; i <= degree(prototype); ++i)
            term(result, order - i) = term(prototype, i) * power(cutoff, i);
        return result;
    });
}

void lowpassToBandpass(Polynomial& numerator, Polynomial& denominator, double centre, double width) {
    changeVariable(numerator, denominator, [=](const Polynomial& prototype, Index order) {
        Polynomial result = Polynomial::Zero(checkedSize(degree(prototype) + order + 1));
        // The common factor is s^order. With centre 4 and width 6, 1 / (s + 1) becomes 6s / (s² +
        // 6s + 16), which is 1 at the centre.
        for (Index i = 0; i <= degree(prototype); ++i)
            addResonance(result, term(prototype, i) / power(width, i), order - i, centre, i);
        return result;
    });
}

void lowpassToBandstop(Polynomial& numerator, Polynomial& denominator, double centre, double width) {
    changeVariable(numerator, denominator, [=](const Polynomial& prototype, Index order) {
        Polynomial result = Polynomial::Zero(checkedSize(2 * order + 1));
        // The common factor is (s² + centre²)^order. The same example gives (s² + 16) / (s² + 6s +
        // 16), which is 0 at the centre.
        for (Index i = 0; i <= degree(prototype); ++i)
            addResonance(result, term(prototype, i) * power(width, i), i, centre, order - i);
        return result;
    });
}

void bilinearTransform(const Polynomial& numerator, const Polynomial& denominator, double sampleRate,
                       Eigen::ArrayXd& b, Eigen::ArrayXd& a) {
    // A shared order gives the numerator its zeros at z = -1 when its degree is the lower one.
    const Index order = commonDegree(numerator, denominator);
    b = bilinearPolynomial(numerator, order, sampleRate);
    a = bilinearPolynomial(denominator, order, sampleRate);
    normalize(b, a);
}

void multiPassCutoffCorrection(int& passes, double& cutoff) {
    correctForPasses(passes, cutoff);
}

void multiPassCutoffCorrection(int& passes, std::complex<double>& cutoff) {
    correctForPasses(passes, cutoff);
}

} // namespace ZelvoWmxEigen::wmxEigen
