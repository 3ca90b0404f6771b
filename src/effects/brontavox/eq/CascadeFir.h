/// Three ways to turn a prepared set of biquad cascades into an FIR of 64 to 8192 taps. Each runs an impulse
/// through the cascades themselves, and leaves their states used. They allocate, and the first is slow.
#pragma once

#include <vector>

class FiltersContainer;

namespace zelvo {

inline constexpr int kMinDesignedFirLength = 64;
inline constexpr int kMaxDesignedFirLength = 8192;

struct Fir {
    std::vector<float> taps;
    int delaySamples = 0;
};

/// The cascades' magnitude response without their phase.
Fir designZeroPhaseFir(FiltersContainer& filters, int length, double sampleRate);

/// The start of the impulse response, faded out.
Fir designTruncatedFir(FiltersContainer& filters, int length);

/// The impulse response from the middle on, with the `ReversedAllPass` cascades running backwards in time.
/// Ignores the container's bypass. It peaks one sample before its stated delay; tunings are aligned to that.
Fir designCentredFir(FiltersContainer& filters, int length);

} // namespace zelvo
