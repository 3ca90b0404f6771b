/// The transfer curves that the shapers tabulate. Limits are linear amplitudes.
/// These are too slow for the audio thread, which reads a `TransferTable` instead.
#pragma once

namespace zelvo {

double hardClip(double x, double limit);

/// Linear up to `soft`, then a rational tanh that reaches `hard` at soft + 3 (hard - soft).
/// With `hard` below `soft` it never saturates; stored tunings may depend on that.
double softClip(double x, double soft, double hard);

/// Linear up to `knee`, then a tanh towards full scale.
double tanhClip(double x, double knee);

/// A valve-like curve through the origin: linear far above `workingPoint` (not 0), flat far below it.
double tubeCurve(double x, double distortion, double workingPoint);

} // namespace zelvo
