/*
 * Generates deterministic test signals and measures signals in double precision. The generators
 * return new vectors, while tail and pointers only give views into memory that the caller must
 * keep alive. peak relies on peakIndex, and both forms of maxError share one template that differs
 * only in the type of the expected samples.
 */
#include "tests/support/Signals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

namespace zelvo::test {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

template <typename Expected>
double largestDifference(Samples actual, std::span<const Expected> expected) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (actual.size() != expected.size())
        return kInfinity;
    double largest = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        const double difference = std::abs(double(actual[i]) - double(expected[i]));
        // std::max would keep the old value and lose a NaN. Two infinities of the same sign end up
        // here too, as their difference is NaN.
        if (std::isnan(difference))
            return kInfinity;
        largest = std::max(largest, difference);
    }
    return largest;
}

} // namespace

Signal sine(size_t length, double frequencyHz, double sampleRate, double amplitude) {
    Signal signal(length);
    // The phase comes from the index instead of a running sum, so rounding errors do not build up.
    for (size_t i = 0; i < length; ++i)
        signal[i] = float(amplitude * std::sin(kTwoPi * frequencyHz * double(i) / sampleRate));
    return signal;
}

Signal noise(size_t length, double amplitude, unsigned seed) {
    std::mt19937 generator(seed);
    Signal signal(length);
    // The top 24 bits of a draw are divided by 2^23 and lowered by 1: 0 gives -1, 2^23 gives 0,
    // and 2^24 - 1 gives just under 1. The standard fixes the output of mt19937 but not that of
    // its distributions, so the scaling is done by hand.
    for (float& sample : signal)
        sample = float(amplitude * (double(generator() >> 8) / 0x1p23 - 1));
    return signal;
}

Signal impulse(size_t length, size_t position, float amplitude) {
    Signal signal(length);
    // at() throws for a position outside the signal.
    signal.at(position) = amplitude;
    return signal;
}

Signal delayed(Samples signal, size_t delay) {
    Signal result(signal.size());
    // A delay of the whole length or more leaves only zeros.
    for (size_t i = delay; i < signal.size(); ++i)
        result[i] = signal[i - delay];
    return result;
}

Samples tail(Samples signal, size_t length) {
    // The length must not exceed that of the signal.
    return signal.last(length);
}

std::vector<float*> pointers(Channels& channels, size_t offset) {
    std::vector<float*> result;
    // Resizing a channel afterwards may invalidate its pointer.
    for (Signal& channel : channels)
        result.push_back(channel.data() + offset);
    return result;
}

double toDb(double gain) {
    return 20 * std::log10(gain);
}

double fromDb(double levelDb) {
    return std::pow(10.0, levelDb / 20);
}

double peak(Samples signal) {
    // Comparisons with NaN are false, so peakIndex could pass over one; it has to be looked for
    // first.
    if (std::any_of(signal.begin(), signal.end(), [](float sample) { return std::isnan(sample); }))
        return std::numeric_limits<double>::quiet_NaN();
    return signal.empty() ? 0.0 : std::abs(signal[peakIndex(signal)]);
}

size_t peakIndex(Samples signal) {
    const auto quieter = [](float a, float b) { return std::abs(a) < std::abs(b); };
    // Of equal magnitudes the first wins. An empty signal gives 0, which is no valid index, so
    // peak tests for that itself.
    return size_t(std::max_element(signal.begin(), signal.end(), quieter) - signal.begin());
}

double rms(Samples signal) {
    double energy = 0;
    // Widened to double before squaring. An empty signal gives 0 / 0, a NaN.
    for (const double sample : signal)
        energy += sample * sample;
    return std::sqrt(energy / double(signal.size()));
}

bool allFinite(Samples signal) {
    return std::all_of(signal.begin(), signal.end(), [](float sample) { return std::isfinite(sample); });
}

double amplitudeAt(Samples signal, double frequencyHz, double sampleRate) {
    const auto length = double(signal.size());
    std::complex<double> sum;
    for (size_t i = 0; i < signal.size(); ++i) {
        // This window averages 1 over the block. A sine of amplitude 0.5 over 1000 samples
        // therefore sums to about 250, half its amplitude per sample, and the factor 2 below
        // restores 0.5. That holds for frequencies well inside 0 and half the sample rate.
        const double window = 1 - std::cos(kTwoPi * double(i) / length);
        sum += window * signal[i] * std::polar(1.0, -kTwoPi * frequencyHz * double(i) / sampleRate);
    }
    return 2 * std::abs(sum) / length;
}

double maxError(Samples actual, Samples expected) {
    return largestDifference(actual, expected);
}

double maxError(Samples actual, std::span<const double> expected) {
    return largestDifference(actual, expected);
}

} // namespace zelvo::test
