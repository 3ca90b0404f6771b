/// A compact model of a long impulse response: its first samples as FIR taps, its tail as second-order
/// sections side by side on the delayed input. Both design and filtering allocate.
#pragma once

#include <Eigen/Core>

#include <complex>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

/// (b0 + b1 z^-1) / (1 + a1 z^-1 + a2 z^-2).
struct ParallelSection {
    float a1 = 0, a2 = 0;
    float b0 = 0, b1 = 0;
};

/// The taps, plus the sum of the sections delayed by the number of taps.
struct ParallelFilter {
    Eigen::ArrayXf fir;
    std::vector<ParallelSection> sections;
};

/// One decaying exponential: residue · pole^n.
struct DecayMode {
    std::complex<double> pole;
    std::complex<double> residue;
};

/// The sum of two real modes, or of a mode and its conjugate. The poles are drawn in a little if rounding
/// to float would make the section unstable.
ParallelSection sectionFromModes(DecayMode first, DecayMode second);

/// Keeps `firLength` samples as taps and fits the rest with exactly `sectionCount` sections, of which those
/// not needed are all zero. The filter is empty unless the response is finite, there is a tail to fit, the
/// count lies in 1 ... 256 and the rate is positive.
ParallelFilter designParallelFilter(const Eigen::ArrayXf& impulseResponse, int firLength, int sectionCount,
                                    double sampleRate);

/// The signal through the filter, from rest.
Eigen::ArrayXf applyParallelFilter(const Eigen::ArrayXf& signal, const ParallelFilter& filter);

} // namespace ZelvoWmxEigen::wmxEigen
