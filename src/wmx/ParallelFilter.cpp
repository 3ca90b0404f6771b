/*
 * Splits an impulse response into a FIR head and a bank of second-order sections for the tail, and
 * applies such a filter. The design warps the tail, takes poles from a Hankel matrix of the warped
 * sequence and maps them back; only then are residues fitted to the unwarped tail by least
 * squares. Pairs of poles become sections, one more section carries the direct term, and default
 * sections fill the rest. When the filter runs, the sections read the signal late by the FIR
 * length, so that their response starts where the FIR ends.
 */
#include "wmx/ParallelFilter.h"

#include "wmx/LinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;
using ComplexDouble = std::complex<double>;

constexpr Index kHankelSize = 511;
// 256 sections ask for 2 · 255 = 510 poles, which the 511 columns can supply.
constexpr int kMostSections = kHankelSize / 2 + 1;
// powersOf() takes a pole's logarithm, so poles at or near 0 are left out.
constexpr double kSmallestRadius = 1e-6;
constexpr double kLargestRadius = 0.9999;

/// Of the all-pass that stretches the low frequencies: 0.9 at 44.1 kHz, and alike in Hz at other rates.
double warpingCoefficient(double sampleRate) {
    // At 88.2 kHz the angle halves and the coefficient is about 0.975.
    return std::cos(std::acos(0.9) * 44100 / sampleRate);
}

/// The first `length` samples of the signal with every unit delay replaced by the warping all-pass.
VectorXd warped(const VectorXd& signal, double warping, Index length) {
    // The impulse response of n all-passes in series, starting with none. Each pass of the loop
    // filters it in place through one more, and signal[n] weights the result.
    VectorXd warpedDelay = VectorXd::Unit(length, 0);
    VectorXd result = signal[0] * warpedDelay;
    // Keeps the decaying state away from denormal numbers, which are slow on many processors. The
    // sign flips on each pass, so that the offsets do not pile up.
    double antiDenormal = 1e-20;
    for (Index n = 1; n < signal.size(); ++n) {
        double state = 0;
        for (double& sample : warpedDelay) {
            const double fedBack = sample - warping * state + antiDenormal;
            // With a warping of 0 this is the previous input, a plain unit delay.
            sample = state + warping * fedBack;
            state = fedBack;
        }
        result += signal[n] * warpedDelay;
        antiDenormal = -antiDenormal;
    }
    return result;
}

// Element (row, column) is sequence[first + row + column], so the sequence needs first + 1021
// samples: 1023 for a `first` of 2, just what findPoles() provides.
MatrixXd hankel(const VectorXd& sequence, Index first) {
    MatrixXd matrix(kHankelSize, kHankelSize);
    for (Index column = 0; column < kHankelSize; ++column)
        matrix.col(column) = sequence.segment(first + column, kHankelSize);
    return matrix;
}

/// Kung's method: the poles are the eigenvalues of the shift by one sample, within the strongest `order`
/// directions of the Hankel matrix.
Eigen::VectorXcd strongestPoles(const VectorXd& sequence, Index order) {
    constexpr double kNegligible = 1e-12;
    if (order == 0)
        return {};
    // Starts at sample 1, because sample 0 also holds the direct term, which no pole explains.
    const auto [left, values, right] = singularValueDecomposition(hankel(sequence, 1));
    // The values descend, so those that pass are the leading ones. The cut also keeps the division
    // below away from 0, and a silent sequence gives rank 0.
    const Index rank = std::min(order, (values.array() > kNegligible * values[0]).count());
    if (rank == 0)
        return {};
    // The same matrix one sample later, seen in the strongest directions. Dividing by the singular
    // values then leaves the step from one sample to the next, whose eigenvalues are the poles.
    const MatrixXd shift = left.leftCols(rank).transpose() * hankel(sequence, 2) * right.leftCols(rank);
    return eigenvalues(shift * values.head(rank).cwiseInverse().asDiagonal());
}

/// A real signal as a sum of decaying exponentials and an impulse.
struct ModalModel {
    /// Each stands for its conjugate as well.
    std::vector<DecayMode> oscillating;
    std::vector<DecayMode> real;
    double direct = 0;
};

/// A model with the tail's stable poles, and no residues yet.
ModalModel findPoles(const VectorXd& tail, Index order, double sampleRate) {
    const double warping = warpingCoefficient(sampleRate);
    ModalModel model;
    for (ComplexDouble warpedPole : strongestPoles(warped(tail, warping, 2 * kHankelSize + 1), order)) {
        // Inverts the all-pass substitution: with a warping of 0.9, a warped pole at 0.5 comes
        // from 1.4 / 1.45 = 0.966. Slow low-frequency decays, crowded near 1, are thus spread out
        // for the pole search.
        const ComplexDouble pole = (warpedPole + warping) / (1.0 + warping * warpedPole);
        const double radius = std::abs(pole);
        // Keeps one pole of each conjugate pair; the real ones have an imaginary part of 0.
        if (radius > kSmallestRadius && radius < 1 && pole.imag() >= 0) {
            auto& modes = pole.imag() > 0 ? model.oscillating : model.real;
            // Shrinks the radius to the limit but keeps the angle, and so the frequency.
            modes.push_back({pole * std::min(kLargestRadius / radius, 1.0), 0});
        }
    }
    return model;
}

Eigen::VectorXcd powersOf(ComplexDouble pole, Index count) {
    const ComplexDouble logPole = std::log(pole);
    Eigen::VectorXcd powers(count);
    // Each power is computed directly, so rounding errors do not build up from one to the next. A
    // negative real pole works too: its logarithm has the imaginary part π, and the signs
    // alternate.
    for (Index n = 0; n < count; ++n)
        powers[n] = std::exp(static_cast<double>(n) * logPole);
    return powers;
}

/// Least squares in real arithmetic: a conjugate pair of columns is rotated into its cosine and sine.
void fitResidues(ModalModel& model, const VectorXd& tail) {
    using std::numbers::sqrt2;
    const Index length = tail.size();
    // Two columns for each oscillating mode, one for each real mode, and one for the impulse.
    MatrixXd basis(length, 2 * std::ssize(model.oscillating) + std::ssize(model.real) + 1);
    Index column = 0;
    for (const DecayMode& mode : model.oscillating) {
        const Eigen::VectorXcd powers = powersOf(mode.pole, length);
        basis.col(column++) = sqrt2 * powers.real();
        basis.col(column++) = -sqrt2 * powers.imag();
    }
    for (const DecayMode& mode : model.real)
        basis.col(column++) = powersOf(mode.pole, length).real();
    basis.col(column) = VectorXd::Unit(length, 0);

    const VectorXd weights = solveLeastSquares(basis, tail);
    // The weights are read back in the order in which the columns were written.
    column = 0;
    for (DecayMode& mode : model.oscillating) {
        // A mode and its conjugate add up to 2 · (Re r · Re pⁿ - Im r · Im pⁿ). With √2 in each
        // column, the weights are √2 · Re r and √2 · Im r.
        mode.residue = ComplexDouble(weights[column], weights[column + 1]) / sqrt2;
        column += 2;
    }
    for (DecayMode& mode : model.real)
        mode.residue = weights[column++];
    model.direct = weights[column];
}

std::vector<ParallelSection> toSections(const ModalModel& model, int count) {
    std::vector<ParallelSection> sections;
    sections.reserve(count);
    for (const DecayMode& mode : model.oscillating)
        sections.push_back(sectionFromModes(mode, {std::conj(mode.pole), std::conj(mode.residue)}));
    // Two real poles share a section.
    for (size_t i = 0; i < model.real.size(); i += 2)
        sections.push_back(
            sectionFromModes(model.real[i], i + 1 < model.real.size() ? model.real[i + 1] : DecayMode{}));
    sections.push_back({.b0 = static_cast<float>(model.direct)});
    // Only ever adds sections: at most 2 · (count - 1) poles fill count - 1 of them, and the
    // direct term takes one.
    sections.resize(count);
    return sections;
}

/// Both poles lie strictly inside the unit circle.
bool isStable(const ParallelSection& section) {
    // The sum is taken in double, so that rounding to float cannot hide a pole on the circle.
    return section.a2 < 1 && std::abs(section.a1) < 1.0 + section.a2;
}

// Adds to `output`, so the sections run in parallel. `input` must hold at least as many samples.
void addSectionOutput(const ParallelSection& section, const float* input, Eigen::ArrayXf& output) {
    float previousInput = 0;
    float previous = 0;
    float beforePrevious = 0;
    for (Index i = 0; i < output.size(); ++i) {
        const float current = section.b0 * input[i] + section.b1 * previousInput - section.a1 * previous -
                              section.a2 * beforePrevious;
        output[i] += current;
        previousInput = input[i];
        beforePrevious = previous;
        previous = current;
    }
}

} // namespace

// Puts r1 / (1 - p1 z⁻¹) + r2 / (1 - p2 z⁻¹) over one denominator. Poles 0.5 and 0.25 with
// residues of 1 give a1 = -0.75, a2 = 0.125, b0 = 2, b1 = -0.75. Only real parts are kept, so the
// modes must be both real or conjugates.
ParallelSection sectionFromModes(DecayMode first, DecayMode second) {
    constexpr int kAttempts = 4;
    constexpr double kShrink = 0.9999;
    const auto rounded = [](ComplexDouble value) { return static_cast<float>(value.real()); };
    for (int attempt = 1;; ++attempt) {
        const ParallelSection section{
            .a1 = rounded(-(first.pole + second.pole)),
            .a2 = rounded(first.pole * second.pole),
            .b0 = rounded(first.residue + second.residue),
            .b1 = rounded(-(first.residue * second.pole + second.residue * first.pole))};
        if (isStable(section) || attempt == kAttempts)
            return section;
        // Rounding to float can push a pole onto the circle; the next attempt starts a little
        // further in.
        first.pole *= kShrink;
        second.pole *= kShrink;
    }
}

ParallelFilter designParallelFilter(const Eigen::ArrayXf& impulseResponse, int firLength, int sectionCount,
                                    double sampleRate) {
    // A FIR shorter than the response leaves at least one tail sample for warped() to read. The
    // negated test also rejects a NaN rate.
    if (firLength < 0 || firLength >= impulseResponse.size() || sectionCount < 1 ||
        sectionCount > kMostSections || !(sampleRate > 0) || !impulseResponse.allFinite())
        return {};
    const VectorXd tail = impulseResponse.tail(impulseResponse.size() - firLength).cast<double>();
    // Two poles a section, and one section for the direct term.
    ModalModel model = findPoles(tail, 2 * (sectionCount - 1), sampleRate);
    fitResidues(model, tail);
    return {impulseResponse.head(firLength), toSections(model, sectionCount)};
}

Eigen::ArrayXf applyParallelFilter(const Eigen::ArrayXf& signal, const ParallelFilter& filter) {
    const Index tapCount = filter.fir.size();
    Eigen::ArrayXf delayed = Eigen::ArrayXf::Zero(tapCount + signal.size());
    delayed.tail(signal.size()) = signal;

    const Eigen::ArrayXf reversedTaps = filter.fir.reverse();
    Eigen::ArrayXf output(signal.size());
    // The newest sample of each segment meets the first tap: with three taps, output 0 reads two
    // zeros and then signal[0].
    for (Index i = 0; i < signal.size(); ++i)
        output[i] = (reversedTaps * delayed.segment(i + 1, tapCount)).sum();
    for (const ParallelSection& section : filter.sections)
        addSectionOutput(section, delayed.data(), output);
    return output;
}

} // namespace ZelvoWmxEigen::wmxEigen
