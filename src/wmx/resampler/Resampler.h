/// Linear-phase sample-rate conversion by any ratio, output rate over input rate, in double precision.
/// There is no delay: output sample m lies at input time m / ratio. Everything here allocates.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// The whole signal, as its length times `ratio` samples, rounded. Aliases lie `attenuationDb` down, within
/// about 90 to 200 dB. Empty unless the ratio is positive and finite.
Eigen::ArrayXd resampleArray(const Eigen::ArrayXd& signal, double ratio, double attenuationDb);
Eigen::ArrayXf resampleArray(const Eigen::ArrayXf& signal, double ratio, double attenuationDb);

/// A converter for one stream, on one thread at a time.
class Resampler;

/// Makes a converter for `destroyResampler` to free. Returns false and writes nothing unless the ratio lies
/// in 0.1 ... 10 and the block length is positive.
bool createResampler(Resampler** resampler, double ratio, int maxBlockLength, double attenuationDb);
void destroyResampler(Resampler* resampler);

/// Takes a block of any length and returns the output that is ready. The filter is very steep, so the first
/// output comes only after tens of thousands of samples.
Eigen::ArrayXd resampleBlock(Resampler* resampler, const Eigen::ArrayXd& block);
Eigen::ArrayXf resampleBlock(Resampler* resampler, const Eigen::ArrayXf& block);

} // namespace ZelvoWmxEigen::wmxEigen
