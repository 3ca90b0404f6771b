/*
 * Deconvolves a recording by its excitation and works on stretches of one excitation length. Clock
 * drift compares the peak positions in two stretches; the sequential analysis goes through them in
 * order, cuts a window around each peak, normalises it and fills a table row. The passband level
 * takes two passes: a rough mean sets how far below the peak the final mean reaches. The table is
 * made relative only once every channel is measured, so a cancelled run leaves raw values in it.
 */
#include "wmx/MeasurementAnalysis.h"

#include "wmx/AnyLengthFft.h"
#include "wmx/FrequencyGrids.h"
#include "wmx/ImpulseResponse.h"
#include "wmx/Levels.h"
#include "wmx/ResponseTables.h"
#include "wmx/SpectralOperations.h"
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXf;
using Eigen::Index;

/// The deconvolved recording, in stretches of the excitation's length: each has one arrival.
class Arrivals {
public:
    Arrivals(const ArrayXf& recording, const ArrayXf& excitation)
        : deconvolved_(deconvolve(recording, excitation)), period_(excitation.size()) {}

    // Whole stretches only; a remainder at the end is dropped.
    Index count() const { return period_ > 0 ? deconvolved_.size() / period_ : 0; }
    ArrayXf stretch(Index index) const { return deconvolved_.segment(index * period_, period_); }

private:
    ArrayXf deconvolved_;
    Index period_;
};

float peakInBandDb(const ArrayXf& binsDb, float lowHz, float highHz, double sampleRate) {
    const Index lastBin = binsDb.size() - 1;
    // The last bin lies at half the sample rate: with 1025 bins at 48 kHz, 1000 Hz falls at 1000 ·
    // 1024 / 24000 = 42.67.
    const double binsPerHz = static_cast<double>(lastBin) / (sampleRate / 2);
    const Index low = nearestIndex(lowHz * binsPerHz, lastBin);
    const Index high = nearestIndex(highHz * binsPerHz, lastBin);
    // The upper bin is left out, unless both edges share one: the maximum needs at least one
    // element.
    return binsDb.segment(low, std::max<Index>(high - low, 1)).maxCoeff();
}

/// The levels between two frequencies, evenly spaced in octaves.
ArrayXf logSpacedBandDb(const ArrayXf& binsDb, float lowHz, float highHz, double sampleRate) {
    // 2400 points at 48 kHz, from 1 Hz to half the rate.
    const auto count = static_cast<int>(sampleRate / 20);
    const Eigen::ArrayX2f table = resampleLogFrequency(binsDb, sampleRate, 1, sampleRate / 2, count);
    const Index low = walkToFrequency(table.col(0), lowHz, 0, 0);
    const Index high = walkToFrequency(table.col(0), highHz, low, count - 1);
    // Both edges belong to the band, hence the + 1.
    return table.col(1).segment(low, high - low + 1);
}

std::optional<double> meanAbove(const ArrayXf& levelsDb, double thresholdDb) {
    double sum = 0;
    int count = 0;
    for (float levelDb : levelsDb) {
        // A bin of minus infinity fails this test too, so empty bins cannot spoil the mean.
        if (levelDb > thresholdDb) {
            sum += levelDb;
            ++count;
        }
    }
    return count > 0 ? std::optional(sum / count) : std::nullopt;
}

/// How far below the peak a level still counts as passband: further when the peak stands well out.
double passbandDepthDb(double peakOverMeanDb) {
    constexpr double kLeastDb = 15;
    constexpr double kMostDb = 30;
    constexpr double kProminentDb = 13;
    // A peak 13 dB over the mean gives 15 dB, 15 dB over gives 15 · (15 / 13)³ = 23 dB, and from
    // about 16.4 dB on the depth stays at 30.
    return std::clamp(kLeastDb * std::pow(peakOverMeanDb / kProminentDb, 3), kLeastDb, kMostDb);
}

double passbandLevel(const ArrayXf& response, float lowHz, float highHz, double sampleRate) {
    constexpr double kFirstDepthDb = 25;
    const Index length = transformLength(std::max<Index>(response.size(), 2));
    const ArrayXf binsDb = powerToDb(AnyLengthFft().powers(response, length));
    const double peakDb = peakInBandDb(binsDb, lowHz, highHz, sampleRate);
    const ArrayXf bandDb = logSpacedBandDb(binsDb, lowHz, highHz, sampleRate);
    // With the peak at -10 dB and a rough mean of -25 dB, the final mean takes levels above about
    // -33 dB. The fallback of 0 dB becomes an amplitude of 1.
    const double roughMeanDb = meanAbove(bandDb, peakDb - kFirstDepthDb).value_or(0);
    return dbToAmplitude(meanAbove(bandDb, peakDb - passbandDepthDb(peakDb - roughMeanDb)).value_or(0));
}

/// Counts the delays from the earliest channel and the levels from the loudest.
void makeRelative(Eigen::ArrayXXf& channelTable) {
    // Both references are read before the loop, which overwrites the values they come from.
    const float earliestMs = channelTable.col(0).minCoeff();
    const float loudest = channelTable.col(1).maxCoeff();
    // Each row is a view, so changes to it land in the table.
    for (auto row : channelTable.rowwise()) {
        row[0] -= earliestMs;
        row[1] /= loudest;
    }
}

} // namespace

double estimateClockDrift(const ArrayXf& recording, const ArrayXf& excitation, int periods) {
    const Arrivals arrivals(recording, excitation);
    if (periods < 1 || periods >= arrivals.count())
        return std::numeric_limits<double>::quiet_NaN();
    const auto nominal = static_cast<double>(excitation.size() * periods);
    // For 10 periods of 48000 samples with peaks at 100 and 148, this is 480048 / 480000 = 1.0001.
    return (nominal - peakIndex(arrivals.stretch(0)) + peakIndex(arrivals.stretch(periods))) / nominal;
}

ArrayXf normalizeResponseLevel(const ArrayXf& response, float lowHz, float highHz, double sampleRate,
                               float* level) {
    const double found = passbandLevel(response, lowHz, highHz, sampleRate);
    if (level != nullptr)
        *level = static_cast<float>(found);
    return response * static_cast<float>(1 / found);
}

std::vector<ArrayXf> analyzeSequentialResponses(const ArrayXf& recording, int channelCount,
                                                const ArrayXf& excitation, double sampleRate,
                                                int windowLength, Eigen::ArrayXXf& channelTable,
                                                const ProgressCallback& progress) {
    constexpr int kSamplesBeforePeak = 256;
    constexpr float kLowHz = 16;
    constexpr float kHighHz = 20000;

    // Comes before the checks, so a call that fails them leaves zeros.
    channelTable.setZero(checkedSize(channelCount), 2);
    const Arrivals arrivals(recording, excitation);
    if (channelCount == 0 || channelCount > arrivals.count())
        return {};

    const int firstPeak = peakIndex(arrivals.stretch(0));
    std::vector<ArrayXf> responses;
    for (int channel = 0; channel < channelCount; ++channel) {
        const ArrayXf stretch = arrivals.stretch(channel);
        const int peak = peakIndex(stretch);
        // A peak at 300 starts the window at 44; one at 100 starts it at 0, with fewer samples
        // ahead of the peak.
        const int start = std::max(peak - kSamplesBeforePeak, 0);
        if (windowLength >= stretch.size() - start)
            return {};
        const ArrayXf window = stretch.segment(start, checkedSize(windowLength));
        responses.push_back(
            normalizeResponseLevel(window, kLowHz, kHighHz, sampleRate, &channelTable(channel, 1)));
        // Peaks are counted within their own stretch, so the time until a channel's turn drops
        // out. At 48 kHz, peaks at 148 and 100 are 1 ms apart. Negative if the channel arrives
        // before the first one.
        channelTable(channel, 0) = static_cast<float>((peak - firstPeak) * 1000.0 / sampleRate);
        // The first call reports 0 and the last stays below 1: with four channels, 0.75.
        if (progress && !progress(static_cast<float>(channel) / static_cast<float>(channelCount)))
            return {};
    }
    makeRelative(channelTable);
    return responses;
}

} // namespace ZelvoWmxEigen::wmxEigen
