/// IIR design the classical way: analog prototype, band transformation, bilinear transform.
/// Polynomials hold their highest power first; frequencies are fractions of the Nyquist frequency.
/// For set-up time.
#pragma once

#include <Eigen/Core>

#include <complex>

namespace ZelvoWmxEigen::wmxEigen {

enum class BandType { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };

enum class PrototypeFamily { Butterworth = 1 };

/// The two edges of a band, or the single corner of a low-pass or high-pass.
struct CriticalFrequencies {
    static constexpr double kNone = -1.0;

    double first = 0;
    double second = kNone;
};

/// Designs b / a with a[0] = 1. Returns false and leaves both alone unless the family is known and the
/// frequencies suit the band type and ascend inside (0, 1). Butterworth filters have no use for `rippleDb`.
bool designIirPrototype(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, CriticalFrequencies frequencies,
                        double rippleDb, BandType type, PrototypeFamily family);

/// Short forms of `designIirPrototype`. Those with one frequency refuse band-pass and band-stop.
bool designIirFilter(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, double frequency, double rippleDb,
                     BandType type, PrototypeFamily family);
bool designButterworth(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, double frequency, BandType type);
bool designButterworthBand(Eigen::ArrayXd& b, Eigen::ArrayXd& a, int order, CriticalFrequencies frequencies,
                           BandType type);

/// The analog low-pass with its corner at 1 rad/s. It has no zeros.
void butterworthPrototype(int order, Eigen::ArrayXcd& poles, double& gain);

void zpkToTransferFunction(const Eigen::ArrayXcd& zeros, const Eigen::ArrayXcd& poles, double gain,
                           Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator);

/// Drops the denominator's leading zeros and scales both polynomials so that it starts with 1.
void normalizeTransferFunction(Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator);

/// s -> s / cutoff. Like the three below, it works in place, takes rad/s and normalises its result.
void lowpassToLowpass(Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator, double cutoff);
/// s -> cutoff / s.
void lowpassToHighpass(Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator, double cutoff);
/// s -> (s² + centre²) / (s · width).
void lowpassToBandpass(Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator, double centre, double width);
/// s -> (s · width) / (s² + centre²).
void lowpassToBandstop(Eigen::ArrayXcd& numerator, Eigen::ArrayXcd& denominator, double centre, double width);

/// s -> 2 · sampleRate · (z - 1) / (z + 1), on the real parts of the coefficients.
void bilinearTransform(const Eigen::ArrayXcd& numerator, const Eigen::ArrayXcd& denominator,
                       double sampleRate, Eigen::ArrayXd& b, Eigen::ArrayXd& a);

/// Raises `cutoff` so that `passes` runs of a second-order Butterworth section are 3 dB down at its old
/// value. Also halves `passes`.
void multiPassCutoffCorrection(int& passes, double& cutoff);
void multiPassCutoffCorrection(int& passes, std::complex<double>& cutoff);

} // namespace ZelvoWmxEigen::wmxEigen
