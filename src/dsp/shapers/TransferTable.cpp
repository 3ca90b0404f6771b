#include "dsp/shapers/TransferTable.h"

#include "support/Simd.h"

namespace zelvo {

using simd::Float4;

// The spare points let every segment be fetched with one vector load.
TransferTable::TransferTable(int numPoints)
    : numSegments_(numPoints - 1), points_(static_cast<size_t>(numSegments_) + simd::kLanes) {}

namespace {

/// The points at which each lane's segment starts and ends.
struct SegmentEnds {
    Float4 start, end;
};

SegmentEnds fetchSegments(const float* points, simd::Int4 segment) {
#if defined(__ARM_NEON)
    // One load of a pair a lane, where a store of the indices and a transpose would take three times as many
    // instructions.
    float32x4x2_t ends{};
    ends = vld2q_lane_f32(points + vgetq_lane_s32(segment, 0), ends, 0);
    ends = vld2q_lane_f32(points + vgetq_lane_s32(segment, 1), ends, 1);
    ends = vld2q_lane_f32(points + vgetq_lane_s32(segment, 2), ends, 2);
    ends = vld2q_lane_f32(points + vgetq_lane_s32(segment, 3), ends, 3);
    return {ends.val[0], ends.val[1]};
#else
    std::int32_t at[simd::kLanes];
    segment.store_unaligned(at);
    Float4 start = simd::load(points + at[0]);
    Float4 end = simd::load(points + at[1]);
    Float4 unused[] = {simd::load(points + at[2]), simd::load(points + at[3])};
    simd::transpose(start, end, unused[0], unused[1]);
    return {start, end};
#endif
}

} // namespace

void TransferTable::apply(float* values, int count) const {
    const float* const points = points_.data();
    const Float4 segmentsPerUnit(static_cast<float>(numSegments_) / (2.0f * kRange));
    const Float4 lastSegment(static_cast<float>(numSegments_ - 1));
    const auto lookUp = [=](Float4 x) {
        const Float4 position = (x + kRange) * segmentsPerUnit;
        // Clamped while still a float, and so that NaN lands inside the table too.
        const Float4 inside = simd::select(simd::greaterThan(position, Float4(0.0f)),
                                           xsimd::min(position, lastSegment), Float4(0.0f));
        const simd::Int4 segment = xsimd::to_int(inside);
        const auto [start, end] = fetchSegments(points, segment);
        return simd::multiplyAdd(end - start, position - xsimd::to_float(segment), start);
    };
    simd::transform(lookUp, values, count, values);
}

} // namespace zelvo
