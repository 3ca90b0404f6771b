/*
 * Computes filters directly from their formulas, in double precision. Each biquad design states an
 * analogue transfer function as two quadratics, which digitise turns into normalised digital
 * coefficients. filter then runs such sections over a signal one after another, while the two
 * responseAt functions evaluate a tap list or a single section at one frequency. convolve does the
 * same work as a tap filter, sample by sample.
 */
#include "tests/support/Reference.h"

#include <cmath>
#include <numbers>

namespace zelvo::test {
namespace {

using std::numbers::pi;

/// n2 s^2 + n1 s + n0, with s normalised to the corner frequency.
struct Quadratic {
    double n2, n1, n0;
};

/// The bilinear transform of an analogue section, exact at the corner.
ReferenceBiquad digitise(Quadratic zeros, Quadratic poles, double cornerHz, double sampleRate) {
    // Substitutes s = (1 - z^-1) / (k (1 + z^-1)) and clears the fractions; the three lambdas are
    // the resulting factors of 1, z^-1 and z^-2. The corner must lie between 0 and half the sample
    // rate. For a low pass at a quarter of the rate with q = 0.5, k is 1 and a0 is 4, giving b =
    // 0.25, 0.5, 0.25 and a1 = a2 = 0.
    const double k = std::tan(pi * cornerHz / sampleRate);
    const auto first = [k](Quadratic p) { return p.n2 + p.n1 * k + p.n0 * k * k; };
    const auto second = [k](Quadratic p) { return 2 * (p.n0 * k * k - p.n2); };
    const auto third = [k](Quadratic p) { return p.n2 - p.n1 * k + p.n0 * k * k; };
    // Dividing by this makes the leading denominator coefficient the 1 that ReferenceBiquad
    // implies.
    const double a0 = first(poles);
    return {first(zeros) / a0, second(zeros) / a0, third(zeros) / a0, second(poles) / a0, third(poles) / a0};
}

} // namespace

std::vector<double> convolve(Samples input, Samples taps, size_t delay) {
    std::vector<double> output(input.size());
    // Input {1, 0, 0} with taps {2, 3} and a delay of 1 gives {0, 2, 3}. Taps that would land past
    // the end add nothing.
    for (size_t k = 0; k < taps.size(); ++k)
        for (size_t n = k + delay; n < output.size(); ++n)
            output[n] += double(taps[k]) * input[n - k - delay];
    return output;
}

std::complex<double> responseAt(Samples taps, double frequencyHz, double sampleRate) {
    const auto unitDelay = std::polar(1.0, -2 * pi * frequencyHz / sampleRate);
    std::complex<double> response;
    // Horner's scheme from the last tap down. The test comes before the decrement, so the unsigned
    // index stops after 0 and an empty list gives 0.
    for (size_t k = taps.size(); k-- > 0;)
        response = response * unitDelay + double(taps[k]);
    return response;
}

ReferenceBiquad ReferenceBiquad::lowPass(double cornerHz, double q, double sampleRate) {
    // At the corner, s = j, the gain equals q, here and in highPass.
    return digitise({0, 0, 1}, {1, 1 / q, 1}, cornerHz, sampleRate);
}

ReferenceBiquad ReferenceBiquad::highPass(double cornerHz, double q, double sampleRate) {
    return digitise({1, 0, 0}, {1, 1 / q, 1}, cornerHz, sampleRate);
}

ReferenceBiquad ReferenceBiquad::peaking(double centreHz, double q, double gainDb, double sampleRate) {
    // Half the gain in decibels: at the centre the quadratics leave (a / q) / (1 / (a q)) = a^2,
    // the full gain, while far from it the gain is 1.
    const double a = fromDb(gainDb / 2);
    return digitise({1, a / q, 1}, {1, 1 / (a * q), 1}, centreHz, sampleRate);
}

ReferenceBiquad ReferenceBiquad::lowShelf(double cornerHz, double q, double gainDb, double sampleRate) {
    const double a = fromDb(gainDb / 2);
    const double damping = std::sqrt(a) / q;
    // At s = 0 the ratio is a^2, the full gain, and at high frequencies a / a = 1. highShelf
    // mirrors this, and both pass the corner at a, half the decibels.
    return digitise({a, a * damping, a * a}, {a, damping, 1}, cornerHz, sampleRate);
}

ReferenceBiquad ReferenceBiquad::highShelf(double cornerHz, double q, double gainDb, double sampleRate) {
    const double a = fromDb(gainDb / 2);
    const double damping = std::sqrt(a) / q;
    return digitise({a * a, a * damping, a}, {1, damping, a}, cornerHz, sampleRate);
}

std::complex<double> ReferenceBiquad::responseAt(double frequencyHz, double sampleRate) const {
    const auto unitDelay = std::polar(1.0, -2 * pi * frequencyHz / sampleRate);
    return (b0 + unitDelay * (b1 + unitDelay * b2)) / (1.0 + unitDelay * (a1 + unitDelay * a2));
}

std::vector<double> filter(Samples input, const std::vector<ReferenceBiquad>& sections) {
    std::vector<double> signal(input.begin(), input.end());
    for (const ReferenceBiquad& s : sections) {
        // Each section starts from rest and works in place on the output of the one before.
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& sample : signal) {
            const double y = s.b0 * sample + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            // Must precede the write to sample, which still holds the section's input here.
            x2 = x1, x1 = sample;
            y2 = y1, y1 = y;
            sample = y;
        }
    }
    return signal;
}

} // namespace zelvo::test
