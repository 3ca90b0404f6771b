/// Carries frequency responses from one axis to another with piecewise cubics. A response table has a row
/// a point: rising frequencies in Hz in column 0, levels in dB in column 1. For set-up time.
#pragma once

#include <Eigen/Core>

namespace ZelvoWmxEigen::wmxEigen {

/// `evaluateCubicSpline` with the ordinates first.
Eigen::ArrayXf cubicInterpolate(const Eigen::ArrayXf& ys, const Eigen::ArrayXf& xs,
                                const Eigen::ArrayXf& queries);

/// The response at the queries: as amplitudes, unless `keepDb`.
Eigen::ArrayXf interpolateMagnitudeResponse(const Eigen::ArrayXf& frequenciesHz,
                                            const Eigen::ArrayXf& levelsDb, const Eigen::ArrayXf& queriesHz,
                                            bool keepDb);

/// The table at `count` equal steps from 0 Hz to the Nyquist frequency: as amplitudes, unless `keepDb`.
/// It goes by way of a logarithmic axis from 10 Hz, and is flat below that.
Eigen::ArrayXf resampleResponseToLinearGrid(const Eigen::ArrayX2f& table, int count, float sampleRate,
                                            bool keepDb);

/// Levels on linear bins from 0 Hz to the Nyquist frequency, as a table of `count` log-spaced rows.
/// `octaves`, unless null, receives the table's span.
Eigen::ArrayX2f resampleLogFrequency(const Eigen::ArrayXf& levelsDb, double sampleRate, double firstHz,
                                     double lastHz, int count, double* octaves = nullptr);

} // namespace ZelvoWmxEigen::wmxEigen
