/// Analysis of a recording in which one excitation was played again and again, back to back: clock drift,
/// and each channel's impulse response, delay and level. For set-up time.
#pragma once

#include <Eigen/Core>

#include <functional>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

/// The distance between the first arrival and the one `periods` excitation lengths later, over its nominal
/// value: above 1 if the recorder's clock runs fast. NaN if the recording does not reach that far.
double estimateClockDrift(const Eigen::ArrayXf& recording, const Eigen::ArrayXf& excitation, int periods);

/// The impulse response divided by its passband level: the mean in dB, over log frequency, of the loud
/// stretches between the two edges. `level`, unless null, receives it as an amplitude; 1 if none is found.
Eigen::ArrayXf normalizeResponseLevel(const Eigen::ArrayXf& response, float lowHz, float highHz,
                                      double sampleRate, float* level);

/// Called after each channel with its index over the channel count; false cancels the analysis.
using ProgressCallback = std::function<bool(float)>;

/// One normalised impulse response of `windowLength` samples for each channel, played in turn.
/// `channelTable` gets a row a channel: its delay after the earliest in ms, its level over the loudest.
/// Empty if cancelled, if the recording is too short, or if a window runs into the next channel's turn.
std::vector<Eigen::ArrayXf> analyzeSequentialResponses(const Eigen::ArrayXf& recording, int channelCount,
                                                       const Eigen::ArrayXf& excitation, double sampleRate,
                                                       int windowLength, Eigen::ArrayXXf& channelTable,
                                                       const ProgressCallback& progress);

} // namespace ZelvoWmxEigen::wmxEigen
