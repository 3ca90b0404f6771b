/*
 * Moves levels between linear and logarithmic frequency axes, interpolating in dB throughout;
 * amplitudes appear only as a last conversion. Going to linear bins takes two spline passes
 * through a temporary log axis, while going to log rows takes a single pass with `evaluatePchip`.
 */
#include "wmx/ResponseTables.h"

#include "wmx/FrequencyGrids.h"
#include "wmx/Interpolators.h"
#include "wmx/Levels.h"

#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

using Eigen::ArrayXf;

ArrayXf cubicInterpolate(const ArrayXf& ys, const ArrayXf& xs, const ArrayXf& queries) {
    ArrayXf values;
    evaluateCubicSpline(values, xs, ys, queries);
    return values;
}

ArrayXf interpolateMagnitudeResponse(const ArrayXf& frequenciesHz, const ArrayXf& levelsDb,
                                     const ArrayXf& queriesHz, bool keepDb) {
    const ArrayXf resultDb = cubicInterpolate(levelsDb, frequenciesHz, queriesHz);
    return keepDb ? resultDb : dbToAmplitude(resultDb);
}

ArrayXf resampleResponseToLinearGrid(const Eigen::ArrayX2f& table, int count, float sampleRate, bool keepDb) {
    constexpr int kLogPoints = 512;
    constexpr float kLowestHz = 10;
    const float nyquistHz = sampleRate / 2;
    // At 48000 Hz neighbouring points are about 1.5 % apart, so the second pass has close support
    // at low frequencies, where the steps are only a fraction of a hertz.
    const ArrayXf logAxis = logSpacedFrequencies(kLogPoints, kLowestHz, nyquistHz);
    const ArrayXf onLogAxis = cubicInterpolate(table.col(1), table.col(0), logAxis);
    // 0 Hz lies some 65 intervals below the axis, where its first cubic has long run away.
    const ArrayXf targets = linearFrequencies(count, nyquistHz).max(kLowestHz);
    return interpolateMagnitudeResponse(logAxis, onLogAxis, targets, keepDb);
}

Eigen::ArrayX2f resampleLogFrequency(const ArrayXf& levelsDb, double sampleRate, double firstHz,
                                     double lastHz, int count, double* octaves) {
    const ArrayXf bins = linearFrequencies(levelsDb.size(), static_cast<float>(sampleRate / 2));
    const ArrayXf grid = logSpacedFrequencies(count, static_cast<float>(firstHz), static_cast<float>(lastHz));
    Eigen::ArrayX2f table(count, 2);
    table.col(0) = grid;
    table.col(1) = evaluatePchip(bins, levelsDb, grid);
    // The span follows from the end frequencies alone, not from `count`: 1 Hz to 24000 Hz gives
    // about 14.55.
    if (octaves != nullptr)
        *octaves = std::log2(lastHz / firstHz);
    return table;
}

} // namespace ZelvoWmxEigen::wmxEigen
