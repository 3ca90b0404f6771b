/// The discrete Fourier transform in double precision, for tests to compare with.
#pragma once

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

namespace zelvo::test {

using Spectrum = std::vector<std::complex<double>>;

/// Unscaled in both directions. Direct sums up to `direct_up_to` points, a recursive FFT beyond.
inline Spectrum dft(const Spectrum& input, bool inverse = false, size_t direct_up_to = 128) {
    const size_t n = input.size();
    const double step = (inverse ? 2 : -2) * std::numbers::pi / static_cast<double>(n);
    const auto root = [step](size_t k) { return std::polar(1.0, step * static_cast<double>(k)); };
    Spectrum output(n);
    if (n <= direct_up_to || n % 2 != 0) {
        Spectrum roots(n);
        for (size_t k = 0; k < n; ++k)
            roots[k] = root(k);
        for (size_t k = 0; k < n; ++k)
            for (size_t t = 0; t < n; ++t)
                output[k] += input[t] * roots[k * t % n];
        return output;
    }
    Spectrum sums(n / 2), differences(n / 2);
    for (size_t t = 0; t < n / 2; ++t) {
        sums[t] = input[t] + input[t + n / 2];
        differences[t] = (input[t] - input[t + n / 2]) * root(t);
    }
    const Spectrum even = dft(sums, inverse, 1);
    const Spectrum odd = dft(differences, inverse, 1);
    for (size_t k = 0; k < n; ++k)
        output[k] = (k % 2 == 0 ? even : odd)[k / 2];
    return output;
}

/// The full spectrum of a real signal, from its bins between DC and Nyquist.
inline Spectrum mirrored(Spectrum bins) {
    bins.front().imag(0);
    bins.back().imag(0);
    for (size_t k = bins.size() - 2; k > 0; --k)
        bins.push_back(std::conj(bins[k]));
    return bins;
}

template <class Values>
Spectrum widened(const Values& values) {
    return Spectrum(values.begin(), values.end());
}

/// The RMS difference between `actual` and the start of `expected` times `scale`, relative to the latter.
inline double relative_error(const Spectrum& actual, const Spectrum& expected, double scale = 1.0) {
    double error = 0, power = 0;
    for (size_t k = 0; k < actual.size(); ++k) {
        error += std::norm(actual[k] - expected.at(k) * scale);
        power += std::norm(expected[k] * scale);
    }
    return std::sqrt(error / power);
}

template <class Plan>
auto owned(Plan* plan) {
    return std::unique_ptr<Plan, void (*)(void*)>(plan, std::free);
}

} // namespace zelvo::test
