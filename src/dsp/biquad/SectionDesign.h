/// The coefficients of second-order sections: cookbook filters, Butterworth and Bessel cascades.
/// Designs are made in double and stored as float. Corners are held below 0.49 of the sample rate.
#pragma once

#include <complex>

namespace zelvo {

/// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + c1 y[n-1] + c2 y[n-2], so c1 = -a1 and c2 = -a2.
struct SectionCoefficients {
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, c1 = 0.0f, c2 = 0.0f;

    std::complex<double> responseAt(double frequencyHz, double sampleRate) const;
    /// The largest magnitude of the response over all frequencies; infinite for an unstable section.
    double peakGain() const;
    bool operator==(const SectionCoefficients&) const = default;
};

/// Where a filter acts.
struct Corner {
    double frequencyHz;
    double sampleRate;
};

SectionCoefficients designLowPass(Corner corner, double q, double gainDb);
SectionCoefficients designHighPass(Corner corner, double q, double gainDb);
/// The bandwidth is 1 / q octaves.
SectionCoefficients designPeaking(Corner corner, double q, double gainDb);
SectionCoefficients designLowShelf(Corner corner, double slope, double gainDb);
SectionCoefficients designHighShelf(Corner corner, double slope, double gainDb);
/// 0 dB at the centre.
SectionCoefficients designBandPass(Corner corner, double q);
SectionCoefficients designAllPass(Corner corner, double q);

inline constexpr int kMaxBesselSections = 5;

// Section `index` of a filter of `count` sections, which is of order 2 x `count`.
SectionCoefficients designButterworthLowPass(Corner corner, int index, int count);
SectionCoefficients designButterworthHighPass(Corner corner, int index, int count);
/// Its poles are the reciprocals of the Bessel roots, so above order 2 this is not the textbook filter.
/// Stored tunings depend on that.
SectionCoefficients designBesselLowPass(Corner corner, int index, int count);

} // namespace zelvo
