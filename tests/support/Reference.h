/// Textbook filters in double precision, written for plainness: what the fast code is compared with.
#pragma once

#include "tests/support/Signals.h"

#include <complex>
#include <vector>

namespace zelvo::test {

/// Direct convolution, `delay` samples late and cut to the length of the input.
std::vector<double> convolve(Samples input, Samples taps, size_t delay = 0);

/// The transfer function of an impulse response at one frequency.
std::complex<double> responseAt(Samples taps, double frequencyHz, double sampleRate);

/// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2), with the usual cookbook designs.
struct ReferenceBiquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    static ReferenceBiquad lowPass(double cornerHz, double q, double sampleRate);
    static ReferenceBiquad highPass(double cornerHz, double q, double sampleRate);
    static ReferenceBiquad peaking(double centreHz, double q, double gainDb, double sampleRate);
    static ReferenceBiquad lowShelf(double cornerHz, double q, double gainDb, double sampleRate);
    static ReferenceBiquad highShelf(double cornerHz, double q, double gainDb, double sampleRate);

    std::complex<double> responseAt(double frequencyHz, double sampleRate) const;
};

/// The input through the sections in series, from rest.
std::vector<double> filter(Samples input, const std::vector<ReferenceBiquad>& sections);

} // namespace zelvo::test
