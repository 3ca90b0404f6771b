/// The toolkit's Fourier transforms. Powers of two go through the DSP core's FFT, other lengths through
/// Eigen's, which is slow for large prime factors. Plans last as long as the object; one thread at a time.
#pragma once

#include "dsp/convolution/FftFrontEnd.h"

#include <Eigen/Core>

#include <cstdint>

namespace ZelvoWmxEigen::wmxEigen {

/// The power of two that holds `samples`. Throws std::bad_alloc if no transform is that long.
Eigen::Index transformLength(int64_t samples);

/// Every length is at least 1. Forward transforms are unscaled, and cut or pad the signal to the length.
class AnyLengthFft {
public:
    /// The length / 2 + 1 bins from 0 Hz up.
    Eigen::ArrayXcf halfSpectrum(const Eigen::ArrayXf& signal, Eigen::Index length);

    /// The squared magnitudes of `halfSpectrum`.
    Eigen::ArrayXf powers(const Eigen::ArrayXf& signal, Eigen::Index length);

    /// The mean `powers` of a range of at least one signal.
    template <typename Signals>
    Eigen::ArrayXf meanPowers(const Signals& signals, Eigen::Index length) {
        Eigen::ArrayXf sum = Eigen::ArrayXf::Zero(length / 2 + 1);
        int count = 0;
        for (const auto& signal : signals) {
            sum += powers(signal, length);
            ++count;
        }
        return sum * (1 / static_cast<float>(count));
    }

    /// Undoes `halfSpectrum`, for powers of two only.
    Eigen::ArrayXf realInverse(const Eigen::ArrayXcf& bins, Eigen::Index length);

    /// The inverse transform of a full spectrum, scaled by one over its length.
    Eigen::ArrayXcf complexInverse(const Eigen::ArrayXcf& spectrum);

private:
    FftFrontEnd plans_{FftFrontEnd::kHalfSpectrum};
};

} // namespace ZelvoWmxEigen::wmxEigen
