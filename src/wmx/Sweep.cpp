/*
 * Synthesises sine sweeps whose frequency rises exponentially, so that equal times cover equal
 * frequency ratios. One period is rendered, faded at its end and padded with silence, then copied
 * for each repetition. `SweepLaw` ties frequency to sample number, which lets the fade and the
 * gain ramp be given in Hz.
 */
#include "wmx/Sweep.h"

#include "wmx/FrequencyGrids.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::Index;

/// How a sweep's frequency moves with time.
struct SweepLaw {
    int length;
    double startHz;
    double endHz;

    double logRatio() const { return std::log(endHz / startHz); }

    /// The sample at which the sweep passes a frequency, limited to 0 ... length.
    Index sampleAt(double frequencyHz) const {
        // From 20 Hz to 20000 Hz, 632 Hz is the geometric middle and so falls on half the length.
        return nearestIndex(std::log(frequencyHz / startHz) / logRatio() * length, length);
    }
};

std::vector<float> render(const SweepLaw& law, double sampleRate) {
    // The phase is the integral of the exponential frequency, hence the division by the log ratio,
    // which must not be zero. `expm1` starts it at exactly 0 and stays accurate for small
    // arguments.
    const double phaseScale = 2 * std::numbers::pi * law.startHz * law.length / sampleRate / law.logRatio();
    // `generateSweep` turns away lengths below 2, which would make this divisor zero.
    const double growthPerSample = law.logRatio() / (law.length - 1);
    std::vector<float> sweep(law.length);
    for (int i = 0; i < law.length; ++i)
        sweep[i] = static_cast<float>(std::sin(phaseScale * std::expm1(growthPerSample * i)));
    return sweep;
}

/// A raised cosine that reaches zero on the last sample.
void fadeOut(std::span<float> samples) {
    const auto step = static_cast<float>(std::numbers::pi / static_cast<double>(samples.size()));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] *= 0.5f * (std::cos(step * static_cast<float>(i + 1)) + 1);
}

void shape(std::span<float> sweep, const SweepLaw& law, const Eigen::ArrayX2f& gains) {
    // With a single row both ends of the ramp coincide, so the gain is constant and the
    // interpolation, which would divide by zero, is never reached.
    const Index secondRow = std::min<Index>(1, gains.rows() - 1);
    const Index rampStart = law.sampleAt(gains(0, 0));
    const Index rampEnd = law.sampleAt(gains(secondRow, 0));
    const double before = gains(0, 1);
    const double after = gains(secondRow, 1);
    const auto gainAt = [&](Index i) {
        if (i < rampStart)
            return before;
        if (i >= rampEnd)
            return after;
        // The gains are plain factors, not dB. Between samples 100 and 200 with gains 1 and 0.5,
        // sample 150 gets 0.75.
        return std::lerp(before, after,
                         static_cast<double>(i - rampStart) / static_cast<double>(rampEnd - rampStart));
    };
    for (Index i = 0; i < law.length; ++i)
        sweep[i] = static_cast<float>(sweep[i] * gainAt(i));
}

} // namespace

std::vector<float> generateSweep(int length, double startHz, double endHz, int padding, int repetitions,
                                 double sampleRate, double fadeWidthHz) {
    if (length < 2 || padding < 0)
        return {};
    const SweepLaw law{length, startHz, endHz};
    std::vector<float> period = render(law, sampleRate);
    if (fadeWidthHz > 1)
        fadeOut(std::span(period).subspan(law.sampleAt(endHz - fadeWidthHz)));
    // Added after the fade, so that the fade ends on the sweep's last sample and not in the
    // silence.
    period.insert(period.end(), padding, 0.0f);

    std::vector<float> signal;
    for (int i = 0; i < repetitions; ++i)
        signal.insert(signal.end(), period.begin(), period.end());
    return signal;
}

Eigen::ArrayXf generateShapedSweep(int length, double startHz, double endHz, int padding, int repetitions,
                                   double sampleRate, double fadeWidthHz, const Eigen::ArrayX2f& gains) {
    std::vector<float> signal =
        generateSweep(length, startHz, endHz, padding, repetitions, sampleRate, fadeWidthHz);
    if (!signal.empty() && gains.rows() > 0)
        shape(signal, {length, startHz, endHz}, gains);
    return Eigen::ArrayXf::Map(signal.data(), std::ssize(signal));
}

} // namespace ZelvoWmxEigen::wmxEigen
