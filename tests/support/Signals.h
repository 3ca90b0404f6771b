/// Test signals, and the measurements that tests make on them. Measurements are computed in double.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zelvo::test {

using Signal = std::vector<float>;
using Channels = std::vector<Signal>;
using Samples = std::span<const float>;

Signal sine(size_t length, double frequencyHz, double sampleRate, double amplitude = 1.0);
/// Uniform in [-amplitude, amplitude); a seed gives the same samples on every platform.
Signal noise(size_t length, double amplitude = 1.0, unsigned seed = 1);
Signal impulse(size_t length, size_t position = 0, float amplitude = 1.0f);
/// The signal `delay` samples later, cut to its own length.
Signal delayed(Samples signal, size_t delay);
/// The last `length` samples.
Samples tail(Samples signal, size_t length);
/// One pointer a channel, `offset` samples in.
std::vector<float*> pointers(Channels& channels, size_t offset = 0);

double toDb(double gain);
double fromDb(double levelDb);

/// The largest magnitude; NaN if any sample is.
double peak(Samples signal);
size_t peakIndex(Samples signal);
double rms(Samples signal);
bool allFinite(Samples signal);
/// The amplitude of one frequency, measured through a Hann window.
double amplitudeAt(Samples signal, double frequencyHz, double sampleRate);
/// The largest difference; infinite if the lengths differ or any sample is NaN.
double maxError(Samples actual, Samples expected);
double maxError(Samples actual, std::span<const double> expected);

} // namespace zelvo::test
