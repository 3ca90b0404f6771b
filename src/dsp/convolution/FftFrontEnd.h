/// Transforms of Eigen arrays through an `FftPlanCache`, for filter design and analysis. They size their
/// destination, so they are not for the audio thread. A length `n` below 1 means that of the source.
#pragma once

#include "dsp/convolution/FftPlanCache.h"

#include <Eigen/Core>

using FftFrontEnd = FftPlanCache;

/// The forward transform of the first n samples, padded with zeros if there are fewer.
/// Gives n / 2 + 1 bins with `kHalfSpectrum` and all n without.
void realFft(FftPlanCache& fft, Eigen::ArrayXcf& spectrum, const Eigen::ArrayXf& signal, int n = -1);

/// n samples from the bins between DC and Nyquist, which are cut or padded with zeros to n / 2 + 1.
/// By default a half spectrum of k bins gives 2 (k - 1) samples.
void realInverseFft(FftPlanCache& fft, Eigen::ArrayXf& signal, const Eigen::ArrayXcf& spectrum, int n = -1);

/// The inverse complex transform. A spectrum of another length is cut or padded about its middle.
void complexFft(FftPlanCache& fft, Eigen::ArrayXcf& signal, const Eigen::ArrayXcf& spectrum, int n = -1);
