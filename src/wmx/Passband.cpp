/*
 * Decides where a response's band begins and ends by looking at the same levels in two ways. A
 * log-frequency copy yields the loudest point and the quietest octave before it, which together
 * settle where the search begins. From there the edges are looked for on the linear bins, turned
 * into Hz and held to the reportable range. Positions pass between the two only as Hz, since grid
 * points and bins are numbered differently.
 */
#include "wmx/Passband.h"

#include "wmx/FrequencyGrids.h"
#include "wmx/ResponseTables.h"
#include "wmx/Smoothing.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayXf;
using Eigen::Index;

constexpr float kShoulderDb = -6;
constexpr float kEdgeDb = -12;
constexpr double kNarrowestBandHz = 20;

constexpr float kGridFirstHz = 1;
// At 48000 Hz this gives 2400 points over the 14.55 octaves from 1 Hz to 24000 Hz, so
// `pointsPerOctave` becomes 164.
constexpr double kRatePerGridPoint = 20;

/// Converts between the response's linear bins and Hz.
struct BinAxis {
    // One less than the number of bins, so that it stands at the Nyquist frequency. It must not be
    // 0, because `frequencyOf` divides by it.
    Index lastBin;
    double nyquistHz;

    Index binAt(double frequencyHz) const {
        return nearestIndex(frequencyHz / nyquistHz * static_cast<double>(lastBin), lastBin);
    }
    double frequencyOf(Index bin) const {
        return nyquistHz * static_cast<double>(bin) / static_cast<double>(lastBin);
    }
};

/// The quietest octave of a stretch. An empty stretch gives one that is never deep enough to count.
struct Valley {
    double centreHz = 0;
    double meanDb = std::numeric_limits<double>::infinity();
};

/// The response on a log-frequency grid, where every octave has the same number of points.
struct LogResponse {
    LogResponse(const ArrayXf& binsDb, double sampleRate) {
        const auto count = static_cast<int>(sampleRate / kRatePerGridPoint);
        double octaves = 0;
        const auto table =
            resampleLogFrequency(binsDb, sampleRate, kGridFirstHz, sampleRate / 2, count, &octaves);
        frequenciesHz = table.col(0);
        levelsDb = table.col(1);
        pointsPerOctave = static_cast<Index>(count / octaves);
    }

    Index loudestFrom(Index start) const {
        return std::max_element(levelsDb.begin() + start, levelsDb.end()) - levelsDb.begin();
    }

    /// Among the octaves that start at every other point from `first` to before `end`.
    Valley quietestOctave(Index first, Index end) const {
        Valley quietest;
        for (Index start = std::max<Index>(first, 0); start < end; start += 2) {
            // An octave cut short by the end of the grid is still divided by its full number of
            // points, so the missing ones count as 0 dB. Both callers stop at least half an octave
            // before the peak, which keeps the centre index below inside the grid.
            const double sum =
                levelsDb.segment(start, std::min(pointsPerOctave, levelsDb.size() - start)).sum();
            const double meanDb = sum / static_cast<double>(pointsPerOctave);
            if (meanDb < quietest.meanDb)
                quietest = {frequenciesHz[start + pointsPerOctave / 2], meanDb};
        }
        return quietest;
    }

    ArrayXf frequenciesHz;
    ArrayXf levelsDb;
    Index pointsPerOctave;
};

std::optional<Index> firstAbove(const ArrayXf& levelsDb, float thresholdDb, Index begin, Index end) {
    for (Index bin = begin; bin < end; ++bin)
        if (levelsDb[bin] > thresholdDb)
            return bin;
    return std::nullopt;
}

std::optional<Index> lastAbove(const ArrayXf& levelsDb, float thresholdDb, Index begin, Index end) {
    for (Index bin = end - 1; bin >= begin; --bin)
        if (levelsDb[bin] > thresholdDb)
            return bin;
    return std::nullopt;
}

/// The bins at which the response passes -12 and -6 dB on its way up, and -12 dB on its way down.
struct EdgeBins {
    Index low;
    Index lowShoulder;
    Index high;
};

// With levels -20, -14, -8, -3, 1, 0, -4, -9, -15 and start 0, the first loud bin is 4 and the low
// shoulder 3. The last bin below -12 dB before that shoulder is 1, and the last one above -12 dB
// is 7. If nothing exceeds 0 dB, the shoulder falls back to `start`.
EdgeBins findEdges(const ArrayXf& levelsDb, Index start) {
    const Index count = levelsDb.size();
    const Index firstLoud = firstAbove(levelsDb, 0, start, count).value_or(start);
    const Index lowShoulder = firstAbove(levelsDb, kShoulderDb, start, firstLoud).value_or(firstLoud);
    // Searching down from the top keeps a dip inside the band from being taken for its upper end.
    const Index highShoulder = lastAbove(levelsDb, kShoulderDb, lowShoulder + 1, count).value_or(count - 1);
    const Index pastShoulder = std::min(highShoulder + 1, count - 1);
    // Both levels and threshold are negated, so `lastAbove` finds the last bin that lies below -12
    // dB.
    return {.low = lastAbove(-levelsDb, -kEdgeDb, start, lowShoulder).value_or(start),
            .lowShoulder = lowShoulder,
            .high = lastAbove(levelsDb, kEdgeDb, pastShoulder, count).value_or(pastShoulder)};
}

Passband limitedBand(double lowHz, double highHz) {
    lowHz = std::max<double>(lowHz, kFullPassband.lowHz);
    highHz = std::min<double>(highHz, kFullPassband.highHz);
    if (highHz - lowHz < kNarrowestBandHz)
        return kFullPassband;
    return {static_cast<float>(lowHz), static_cast<float>(highHz)};
}

bool isStrictlyUsable(const ArrayXf& levelsDb, float searchFromHz, double sampleRate) {
    constexpr Index kFewestBins = 10;
    return levelsDb.size() >= kFewestBins && (sampleRate == 44100 || sampleRate == 48000) &&
           searchFromHz >= 0 && searchFromHz <= sampleRate / 2;
}

} // namespace

Passband detectPassband(const ArrayXf& levelsDb, float searchFromHz, double sampleRate) {
    constexpr double kDeepValleyDb = 20;
    // Two levels are the fewest that give `BinAxis` a last bin above 0. The negated comparison
    // also turns away a NaN rate.
    if (levelsDb.size() < 2 || !(sampleRate >= 2 * kRatePerGridPoint))
        return kFullPassband;

    const ArrayXf smoothedDb = smoothFractionalOctaveFast(levelsDb, 0.5f);
    const LogResponse response(smoothedDb, sampleRate);
    const float fromHz = std::max(searchFromHz, kFullPassband.lowHz);
    const Index from = walkToFrequency(response.frequenciesHz, fromHz, 0, 0);
    const Index peak = response.loudestFrom(from);
    const Index halfOctave = response.pointsPerOctave / 2;
    // Starting and ending half an octave early lets the octave's centre, rather than its first
    // point, run from `from` to just before the peak.
    const Valley valley = response.quietestOctave(from - halfOctave, peak - halfOctave);
    // If there was no octave to examine, the mean is infinite and this is false.
    const bool isDeep = response.levelsDb[peak] - valley.meanDb > kDeepValleyDb;

    const BinAxis axis{levelsDb.size() - 1, sampleRate / 2};
    const EdgeBins edges =
        findEdges(smoothedDb, axis.binAt(std::max<double>(fromHz, isDeep ? valley.centreHz : 0)));
    return limitedBand(axis.frequencyOf(edges.low), axis.frequencyOf(edges.high));
}

Passband detectPassbandStrict(const ArrayXf& levelsDb, float searchFromHz, double sampleRate) {
    constexpr double kDeepValleyDb = 15;
    constexpr float kSteepEdgeRatio = 1.2f;
    constexpr double kFullRangeAboveHz = 12000;
    if (!isStrictlyUsable(levelsDb, searchFromHz, sampleRate))
        return kRefusedPassband;

    const LogResponse response(levelsDb, sampleRate);
    const float fromHz = std::max(searchFromHz, kFullPassband.lowHz);
    const Index from = nearestLogGridPoint(fromHz, kGridFirstHz, static_cast<float>(sampleRate / 2),
                                           response.levelsDb.size());
    const Index peak = response.loudestFrom(from);
    // Here the whole octave must fit between the search start and the peak, not just its centre.
    const Valley valley = response.quietestOctave(from, peak - response.pointsPerOctave);
    // An unsmoothed peak counts only half.
    const bool isDeep = 0.5 * response.levelsDb[peak] - valley.meanDb > kDeepValleyDb;

    const BinAxis axis{levelsDb.size() - 1, sampleRate / 2};
    const EdgeBins edges =
        findEdges(levelsDb, axis.binAt(std::max<double>(fromHz, isDeep ? valley.centreHz : 0)));
    // Bin 0 is 0 Hz, so a ratio of bins is a ratio of frequencies. With the -12 dB point at bin
    // 50, a shoulder at 55 gives 1.1 and becomes the edge, while one at 70 gives 1.4 and leaves
    // the edge at 50.
    const bool isSteep =
        static_cast<float>(edges.lowShoulder) / static_cast<float>(edges.low) < kSteepEdgeRatio;
    const double highHz = axis.frequencyOf(edges.high);
    return limitedBand(axis.frequencyOf(isSteep ? edges.lowShoulder : edges.low),
                       highHz > kFullRangeAboveHz ? kFullPassband.highHz : highHz);
}

Passband detectPassbandOfFirst(const std::vector<ArrayXf>& responsesDb, double sampleRate) {
    if (responsesDb.empty())
        return {};
    return detectPassband(responsesDb.front(), kDefaultSearchFromHz, sampleRate);
}

} // namespace ZelvoWmxEigen::wmxEigen
