/*
 * Turns a loudspeaker's measured levels into a short list of (Hz, dB) breakpoints for equalisation
 * to aim at. The plural function merges the detected passbands into one and settles one slope,
 * then runs the single design for each response. There SmoothedResponse prepares the measurement
 * and CurveDraft edits its breakpoints in place: the tilt, the optional bass boost, the low end,
 * and last the two edges at 0 dB. The middle steps read the first breakpoint, so they run only
 * once a tilt has been laid.
 */
#include "wmx/TargetCurve.h"

#include "wmx/BreakpointCurves.h"
#include "wmx/FrequencyGrids.h"
#include "wmx/ImpulseResponse.h"
#include "wmx/Levels.h"
#include "wmx/ResponseTables.h"
#include "wmx/Smoothing.h"

#include <algorithm>
#include <cmath>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

using Eigen::ArrayX2f;
using Eigen::ArrayXf;
using Eigen::Index;

constexpr float kBassTopHz = 120;

struct Breakpoint {
    float frequencyHz;
    float levelDb;
};

/// The measurement smoothed over half an octave, both on its own bins and on a log-frequency grid.
class SmoothedResponse {
public:
    SmoothedResponse(const ArrayXf& levelsDb, int sampleRate)
        : nyquistHz_(static_cast<float>(sampleRate) / 2), binsDb_(smoothFractionalOctave(levelsDb, 0.5f)),
          grid_(resampleLogFrequency(binsDb_, sampleRate, kGridFirstHz, nyquistHz_, sampleRate / 10)) {}

    /// Scaled by the bin count, so it runs up to a bin ahead of `frequencyOf`.
    Index binAt(float frequencyHz) const {
        return nearestIndex(frequencyHz / nyquistHz_ * static_cast<float>(binsDb_.size()), lastBin());
    }
    Index lastBin() const { return binsDb_.size() - 1; }
    float frequencyOf(Index bin) const {
        return nyquistHz_ * static_cast<float>(bin) / static_cast<float>(lastBin());
    }
    float binDb(Index bin) const { return binsDb_[bin]; }

    Breakpoint gridPointAt(float frequencyHz) const {
        const Index row = rowAt(frequencyHz);
        return {grid_(row, 0), grid_(row, 1)};
    }

    /// The mean height above a tilt between two frequencies.
    float meanExcessDb(float lowHz, float highHz, float dbPerOctave) const {
        // Grid rows are evenly spaced in log frequency, so each octave weighs the same. Both end
        // rows count, hence the + 1 below, which also keeps the divisor at 1 when both frequencies
        // share a row.
        const Index first = rowAt(lowHz);
        const Index last = rowAt(highHz);
        double sum = 0;
        for (Index row = first; row <= last; ++row)
            sum += grid_(row, 1) - tiltDb(grid_(row, 0), dbPerOctave);
        return static_cast<float>(sum / static_cast<double>(last - first + 1));
    }

private:
    static constexpr float kGridFirstHz = 10;

    Index rowAt(float frequencyHz) const {
        return nearestLogGridPoint(frequencyHz, kGridFirstHz, nyquistHz_, grid_.rows());
    }

    // The grid is built from the two members before it, so it must stay declared last.
    float nyquistHz_;
    ArrayXf binsDb_;
    ArrayX2f grid_;
};

/// The breakpoints between the edges of the band, from the first straight line to the finished curve.
class CurveDraft {
public:
    CurveDraft(const SmoothedResponse& measured, float dbPerOctave, Passband band)
        : measured_(measured), dbPerOctave_(dbPerOctave), band_(band) {}

    /// Lays three to five breakpoints along the tilt. False if the band has no room for them.
    bool layTilt() {
        const float edgeDb = measured_.binDb(measured_.binAt(band_.lowHz));
        const float meetingHz = rollOffMeetsTiltHz(band_.lowHz, edgeDb, dbPerOctave_);
        const float startHz = meetingHz > band_.lowHz ? meetingHz : 1.1f * band_.lowHz;
        const float endHz = 0.9f * band_.highHz;
        // Negated so that NaN is refused as well. The list then stays empty, and the methods that
        // read its first breakpoint must not be called.
        if (!(startHz < endHz))
            return false;
        // About 0.7 breakpoints per octave: 100 to 1600 Hz gives 2.8, so 3; 60 to 18000 Hz gives
        // 5.8, held to 5.
        const Index count = std::max<Index>(nearestIndex(0.7 * std::log2(endHz / startHz), 5), 3);
        for (float frequencyHz : logSpacedFrequencies(count, startHz, endHz))
            points_.push_back({frequencyHz, tiltAt(frequencyHz)});
        return true;
    }

    /// How much louder than the tilt the mid band plays, up to 4 dB; 0 unless it spans over three octaves.
    float midBandOffsetDb() const {
        const float lowHz = std::max(points_.front().frequencyHz, 300.0f);
        const float highHz = std::min(points_.back().frequencyHz, 8000.0f);
        if (highHz / lowHz <= 8)
            return 0;
        return std::clamp(measured_.meanExcessDb(lowHz, highHz, dbPerOctave_), 0.0f, 4.0f);
    }

    /// Adds raised breakpoints up to 120 Hz, if the tilt starts an octave lower and the bass is there.
    void boostBass(bool followExcess) {
        const float bottomHz = std::max(points_[0].frequencyHz, 30.0f);
        // The second breakpoint must lie above 120 Hz because the new ones go in before it and the
        // list has to stay in ascending order.
        if (bottomHz >= kBassTopHz / 2 || points_[1].frequencyHz <= kBassTopHz)
            return;
        const float excessDb = measured_.meanExcessDb(bottomHz, kBassTopHz, dbPerOctave_);
        if (!(excessDb > 1))
            return;
        // The boost grows ever more slowly: 6 dB of excess gives 6 - 1.62 = 4.38 dB. At 10 dB the
        // parabola reaches 10 - 4.5 = 5.5 and joins the constant without a step.
        const float boostDb = excessDb < 10 ? excessDb - 0.045f * excessDb * excessDb : 5.5f;

        // Two breakpoints per octave plus one: from 30 Hz, 1 + 2 * 2 = 5. The bottom lies below 60
        // Hz, so there are at least 3.
        const auto count = static_cast<Index>(1 + 2 * std::log2(kBassTopHz / bottomHz));
        const ArrayXf frequenciesHz = logSpacedFrequencies(count, points_[0].frequencyHz, kBassTopHz);
        // Only count - 1 blanks, as the loop also overwrites the old first breakpoint, whose
        // frequency starts the new series.
        points_.insert(points_.begin(), count - 1, Breakpoint{});
        for (Index i = 0; i < count; ++i) {
            const auto [gridHz, measuredDb] = measured_.gridPointAt(frequenciesHz[i]);
            float levelDb = tiltAt(gridHz) + (i == count - 1 ? boostDb / 2.5f : boostDb);
            // The lowest one is raised no further than the loudspeaker plays, yet not below the
            // tilt: tilt 1, measured 3 and boosted 5.4 dB give 3.
            if (i == 0)
                levelDb = std::min(std::max(tiltAt(gridHz), measuredDb), levelDb);
            // From a level of 5 dB, a measured 11 dB gives 5 + 6 / 3 = 7, while 20 dB would give
            // 10 and is held to 8.
            if (followExcess && measuredDb > levelDb)
                levelDb = std::min(levelDb + (measuredDb - levelDb) / 3, 8.0f);
            points_[i] = {frequenciesHz[i], levelDb};
        }
    }

    /// Extends the curve downwards if the loudspeaker reaches 0 dB well below the first breakpoint.
    void refineLowEnd(float offsetDb) {
        Breakpoint& first = points_.front();
        const Index edgeBin = measured_.binAt(band_.lowHz);
        const Index lastBin = std::min(measured_.binAt(first.frequencyHz) + 1, measured_.lastBin());
        Index loudBin = edgeBin;
        // Finds the first bin at 0 dB or more. The bound is tested before the bin is read, and NaN
        // counts as quiet.
        while (loudBin <= lastBin && !(measured_.binDb(loudBin) >= 0))
            ++loudBin;
        // Past this test loudBin - 1 is a bin that the loop found quiet, no lower than the edge.
        if (loudBin == edgeBin || loudBin > lastBin)
            return;
        const float lastQuietHz = measured_.frequencyOf(loudBin - 1);
        if (lastQuietHz >= 0.85f * first.frequencyHz)
            return;

        const float frequencyHz = std::max(lastQuietHz, 1.2f * band_.lowHz);
        const float levelDb = measured_.binDb(measured_.binAt(frequencyHz)) - offsetDb;
        // With the first breakpoint at 4 dB, a level of 1 adds a breakpoint at 1 dB, while a level
        // of 3 is close enough to move the first one there instead. push_back may reallocate, so
        // `first` must not be used after it.
        if (first.levelDb - levelDb > 2)
            points_.push_back({frequencyHz, std::min(std::max(levelDb, 0.0f), first.levelDb)});
        else
            first = {frequencyHz, std::max(tiltAt(frequencyHz), first.levelDb)};
        std::sort(points_.begin(), points_.end(),
                  [](Breakpoint a, Breakpoint b) { return a.frequencyHz < b.frequencyHz; });
    }

    ArrayX2f anchoredAtEdges() const {
        ArrayX2f curve(std::ssize(points_) + 2, 2);
        Index row = 0;
        curve.row(row++) << band_.lowHz, 0;
        for (Breakpoint point : points_)
            curve.row(row++) << point.frequencyHz, point.levelDb;
        curve.row(row) << band_.highHz, 0;
        return curve;
    }

private:
    float tiltAt(float frequencyHz) const { return tiltDb(frequencyHz, dbPerOctave_); }

    // Not owned: the response must outlive the draft.
    const SmoothedResponse& measured_;
    float dbPerOctave_;
    Passband band_;
    std::vector<Breakpoint> points_;
};

float estimateCommonSlope(const std::vector<ArrayXf>& impulseResponses, int sampleRate, float highHz) {
    // Clarity says little about a loudspeaker that has no treble.
    constexpr float kTrebleHz = 3000;
    constexpr float kDefaultDbPerOctave = -0.5f;
    if (highHz <= kTrebleHz)
        return kDefaultDbPerOctave;
    float sum = 0;
    for (const ArrayXf& response : impulseResponses)
        sum += estimateTargetSlope(response, sampleRate);
    // The list is not empty here: without responses the band has no width, and designTargetCurves
    // has already returned.
    return sum / static_cast<float>(impulseResponses.size());
}

} // namespace

float estimateTargetSlope(const ArrayXf& impulseResponse, int sampleRate) {
    constexpr float kBoundaryMs = 1;
    // A clarity of 0 dB gives -0.54 and 10 dB gives -0.10; the limits take over below about -6 dB
    // and above about 12.2 dB.
    return std::clamp(0.044f * clarityDb(impulseResponse, kBoundaryMs, sampleRate) - 0.5359f, -0.8f, 0.0f);
}

ArrayX2f designTargetCurve(TargetMode mode, const ArrayXf& levelsDb, int sampleRate, float dbPerOctave,
                           Passband band) {
    if (levelsDb.size() < 2)
        return {};
    const SmoothedResponse measured(levelsDb, sampleRate);
    CurveDraft draft(measured, dbPerOctave, band);
    if (draft.layTilt()) {
        const float offsetDb = draft.midBandOffsetDb();
        if (mode == TargetMode::BassBoost || mode == TargetMode::FollowBass)
            draft.boostBass(mode == TargetMode::FollowBass);
        // Comes after the boost, since it compares the loudspeaker with the first breakpoint's
        // level, which the boost may have raised.
        draft.refineLowEnd(offsetDb);
    }
    return draft.anchoredAtEdges();
}

std::vector<ArrayX2f> designTargetCurves(TargetMode mode, const std::vector<ArrayXf>& responsesDb,
                                         const std::vector<ArrayXf>& impulseResponses, double sampleRate,
                                         float highHz, float& dbPerOctave) {
    if (mode > TargetMode::FollowBass || responsesDb.size() != impulseResponses.size())
        return {};
    Passband band{highHz, highHz};
    for (const ArrayXf& levelsDb : responsesDb) {
        const Passband detected = detectPassbandStrict(levelsDb, kDefaultSearchFromHz, sampleRate);
        if (detected == kRefusedPassband)
            return {};
        band.lowHz = std::min(band.lowHz, detected.lowHz);
    }
    if (!(band.lowHz < band.highHz))
        return {};

    const auto rate = static_cast<int>(sampleRate);
    // Settled before the loop, so that all curves share one slope. The early returns above leave
    // the caller's value alone.
    if (mode == TargetMode::Flat)
        dbPerOctave = 0;
    else if (dbPerOctave > 0)
        dbPerOctave = estimateCommonSlope(impulseResponses, rate, highHz);

    std::vector<ArrayX2f> curves;
    curves.reserve(responsesDb.size());
    for (const ArrayXf& levelsDb : responsesDb)
        curves.push_back(designTargetCurve(mode, levelsDb, rate, dbPerOctave, band));
    return curves;
}

} // namespace ZelvoWmxEigen::wmxEigen
