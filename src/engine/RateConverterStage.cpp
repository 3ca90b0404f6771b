/*
 * Splits a channel into two bands: the low band goes out at half the rate, the high band into a
 * delay line. `decimateStep` high-passes the block, gets the low band by subtracting the result
 * from the delayed input, and prepares the high band that is due now in `delayedHighBand_`.
 * `interpolateStep` adds the interpolated low band on top of that. The two must therefore
 * alternate, with the same `count`, once each per block.
 */
#include "engine/RateConverterStage.h"

#include "support/Simd.h"

#include <algorithm>
#include <array>
#include <span>

namespace simd = zelvo::simd;
using simd::Float4;
using simd::kLanes;

namespace {

// A power of two, so that the mask can replace a modulo and the 32-bit counter may overflow: 2^32
// is a multiple of the length.
constexpr std::uint32_t kDelayLineLength = 65536;
constexpr std::uint32_t kDelayLineMask = kDelayLineLength - 1;

// The filters put consecutive outputs in the lanes, and work on a strip of several vectors so that each tap
// is fetched once for all of them. Buffers are padded to whole strips.
constexpr int kStripVectors = 4;
constexpr int kStrip = kStripVectors * kLanes;
using Strip = std::array<Float4, kStripVectors>;

size_t padded(int count) {
    // Two strips, because the interpolator writes two outputs for each input: a single input
    // sample still makes it write a whole strip twice over, 32 floats.
    return static_cast<size_t>(count) + size_t{2} * kStrip;
}

void forEachVector(auto visit) {
    [&]<int... Index>(std::integer_sequence<int, Index...>) {
        (visit(Index, Index * kLanes), ...);
    }
    (std::make_integer_sequence<int, kStripVectors>{});
}

/// A linear-phase filter, given by its taps up to the centre.
void filterSymmetric(std::span<const float> halfTaps, const float* input, float* output, int count) {
    const auto centre = std::ssize(halfTaps) - 1;
    for (int i = 0; i < count; i += kStrip) {
        // The two pointers start at the ends of the filter and meet at its centre, so each tap is
        // multiplied once for two samples. With 26 half taps the centre is 25, and output `i`
        // needs the input back to `i - 50`; the history in front of the block has to reach that
        // far.
        const float* newer = input + i;
        const float* older = newer - 2 * centre;
        Strip sums;
        sums.fill(Float4(0.0f));
        for (; newer != older; --newer, ++older) {
            const Float4 tap(halfTaps[input + i - newer]);
            forEachVector(
                [&](int v, int at) { sums[v] += tap * (simd::load(newer + at) + simd::load(older + at)); });
        }
        const Float4 tap(halfTaps.back());
        forEachVector(
            [&](int v, int at) { simd::store(output + i + at, sums[v] + tap * simd::load(newer + at)); });
    }
}

/// Adds two output samples for each input sample to `output`.
void addInterpolated(const RateFilterDesign& design, const float* input, float* output, int inputCount) {
    const std::span<const float> evenPhase = design.evenPhase;
    const std::span<const float> oddPhase = design.oddPhase;
    for (std::ptrdiff_t i = 0; i < inputCount; i += kStrip) {
        Strip even;
        even.fill(Float4(0.0f));
        Strip odd = even;
        for (size_t age = 0; age < evenPhase.size(); ++age) {
            const Float4 evenTap(evenPhase[age]);
            const Float4 oddTap(oddPhase[age]);
            forEachVector([&](int v, int at) {
                // Reaches back one sample less than a phase has taps, which the low band's history
                // covers.
                const Float4 samples = simd::load(input + i + at - age);
                even[v] += evenTap * samples;
                odd[v] += oddTap * samples;
            });
        }
        // Interleaves the phases: even outputs e0 e1 e2 e3 and odd ones o0 o1 o2 o3 are added as
        // e0 o0 e1 o1, then e2 o2 e3 o3.
        forEachVector([&](int v, int at) {
            float* first = output + 2 * (i + at);
            float* second = first + kLanes;
            simd::store(first, simd::load(first) + simd::shuffle<0, 4, 1, 5>(even[v], odd[v]));
            simd::store(second, simd::load(second) + simd::shuffle<2, 6, 3, 7>(even[v], odd[v]));
        });
    }
}

/// Every second sample of the difference of two signals.
void subtractAndHalve(const float* minuend, const float* subtrahend, float* output, int outputCount) {
    const auto difference = [&](std::ptrdiff_t at) {
        return simd::load(minuend + at) - simd::load(subtrahend + at);
    };
    std::ptrdiff_t i = 0;
    // The output is the caller's block, which has no padding, so the last few samples are written
    // singly.
    for (; i + kLanes <= outputCount; i += kLanes)
        simd::store(output + i, simd::shuffle<1, 3, 5, 7>(difference(2 * i), difference(2 * i + kLanes)));
    for (; i < outputCount; ++i)
        output[i] = minuend[2 * i + 1] - subtrahend[2 * i + 1];
}

} // namespace

RateConverterStage::History::History(int length, int maxCount)
    : samples_(padded(length + maxCount)), length_(length) {}

const float* RateConverterStage::History::append(const float* block, int count) {
    // Moves the newest `length_` samples to the front. With a length of 52 and a last block of
    // 512, samples 512 to 563 become 0 to 51, and the new block follows them.
    std::shift_left(samples_.begin(), samples_.begin() + length_ + lastCount_, lastCount_);
    std::copy_n(block, count, samples_.begin() + length_);
    lastCount_ = count;
    return samples_.data() + length_;
}

void RateConverterStage::History::clear() {
    // `lastCount_` may stay as it is, for the next shift then moves only zeros.
    std::fill(samples_.begin(), samples_.end(), 0.0f);
}

RateConverterStage::RateConverterStage(const RateFilterDesign& design, int maxCount)
    : design_(design), input_(design.entryCount, maxCount), lowBand_(design.entryCount / 2, maxCount / 2),
      delayLine_(kDelayLineLength), highBand_(padded(maxCount)), delayedHighBand_(padded(maxCount)) {}

void RateConverterStage::decimateStep(float* samples, int count, int lowBandDelay) {
    const int groupDelay = design_.entryCount / 2 - 1;
    // The filters read this copy, since `samples` is overwritten with the low band below.
    const float* input = input_.append(samples, count);
    filterSymmetric(design_.highPass, input, highBand_.data(), count);
    // The high-pass is a delayed impulse minus the low-pass, so the input, delayed by as much,
    // minus the high band is the low band. No second filter is run.
    subtractAndHalve(input - groupDelay, highBand_.data(), samples, count / 2);

    // The interpolator is three samples faster than its filter: one for keeping the odd samples, two for
    // its rotated taps.
    const int interpolatorDelay = groupDelay - 3;
    // For the final step the group delay is 25, so the high band waits another 22 samples and is
    // 47 late in all. A low-band delay of 10 adds 20 to that.
    delayHighBand(highBand_.data(), count, interpolatorDelay + 2 * static_cast<std::uint32_t>(lowBandDelay));
}

void RateConverterStage::interpolateStep(float* samples, int count) {
    // The low band is copied into its history before the result overwrites `samples`.
    addInterpolated(design_, lowBand_.append(samples, count / 2), delayedHighBand_.data(), count / 2);
    std::copy_n(delayedHighBand_.begin(), count, samples);
}

void RateConverterStage::reset() {
    input_.clear();
    lowBand_.clear();
}

void RateConverterStage::delayHighBand(const float* highBand, int count, std::uint32_t distance) {
    // Calls `copy(place in the line, offset in the block, length)` for the pieces of a run that may wrap.
    const auto forEachPiece = [this](std::uint32_t counter, int length, auto copy) {
        for (int done = 0; done < length;) {
            // A run of 100 from position 65500 comes as a piece of 36 up to the end of the line
            // and one of 64 from its start.
            const std::uint32_t position = (counter + done) & kDelayLineMask;
            const int piece = std::min(length - done, static_cast<int>(kDelayLineLength - position));
            copy(delayLine_.data() + position, done, piece);
            done += piece;
        }
    };

    float* delayed = delayedHighBand_.data();
    // If the distance is shorter than the block, the block supplies the rest itself: for a
    // distance of 42 and a count of 512, 42 samples come from the line and 470 from `highBand`.
    const int waiting = std::min(count, static_cast<int>(distance & kDelayLineMask));
    // Reading has to precede writing. At distances close to the line's length, the new block lands
    // on samples that are due now.
    forEachPiece(writeCounter_ - distance, waiting, [&](const float* line, int offset, int length) {
        std::copy_n(line, length, delayed + offset);
    });
    std::copy_n(highBand, count - waiting, delayed + waiting);
    forEachPiece(writeCounter_, count,
                 [&](float* line, int offset, int length) { std::copy_n(highBand + offset, length, line); });
    writeCounter_ += count;
}
