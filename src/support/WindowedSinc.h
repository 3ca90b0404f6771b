/// The two factors of a windowed-sinc filter, in double precision, for designing taps at prepare.
#pragma once

namespace zelvo {

/// The ideal low-pass's tap at `time` samples from its centre; `cutoff` is a fraction of the rate.
double idealLowPass(double cutoff, int time);

/// `position` runs from -1 to 1. Exact in double for a `beta` of up to 15.
double kaiserWindow(double position, double beta);

} // namespace zelvo
