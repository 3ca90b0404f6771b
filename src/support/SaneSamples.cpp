#include "support/SaneSamples.h"

#include <cmath>
#include <cstring>

#if defined(__ARM_NEON)
#include <arm_neon.h>
#else
#include <emmintrin.h>
#endif

namespace zelvo {
namespace {

/// Samples in one step of the loops below: eight vectors, four loads of eight on ARMv7, so that the loop's
/// own instructions count little.
constexpr int kStep = 32;

bool isSane(float sample) {
    return std::fabs(sample) < kFirstMagnitudeNotAudio; // false for NaN
}

#if defined(__ARM_NEON)

using Eight = float32x4x2_t;

Eight loadEight(const float* from) {
    // Lanes are taken apart in pairs, which neither a copy nor a maximum minds, and eight floats are one
    // instruction.
    return vld2q_f32(from);
}

void storeEight(float* to, Eight samples) {
    vst2q_f32(to, samples);
}

/// The largest magnitude met in each lane. A NEON maximum is NaN where either side is, so a NaN stays.
class Loudest {
public:
    void meet(Eight samples) {
        even_ = vmaxq_f32(even_, vabsq_f32(samples.val[0]));
        odd_ = vmaxq_f32(odd_, vabsq_f32(samples.val[1]));
    }
    bool isSane() const {
        const float32x4_t both = vmaxq_f32(even_, odd_);
        float32x2_t pairs = vpmax_f32(vget_low_f32(both), vget_high_f32(both));
        pairs = vpmax_f32(pairs, pairs);
        return vget_lane_f32(pairs, 0) < kFirstMagnitudeNotAudio;
    }

private:
    float32x4_t even_ = vdupq_n_f32(0.0f);
    float32x4_t odd_ = vdupq_n_f32(0.0f);
};

#else

struct Eight {
    __m128 low;
    __m128 high;
};

Eight loadEight(const float* from) {
    return {_mm_loadu_ps(from), _mm_loadu_ps(from + 4)};
}

void storeEight(float* to, Eight samples) {
    _mm_storeu_ps(to, samples.low);
    _mm_storeu_ps(to + 4, samples.high);
}

/// The lanes in which a sample that is not audio was met. "Not less than" holds for NaN.
class Loudest {
public:
    void meet(Eight samples) {
        const __m128 bound = _mm_set1_ps(kFirstMagnitudeNotAudio);
        const __m128 magnitude = _mm_set1_ps(-0.0f);
        const __m128 low = _mm_andnot_ps(magnitude, samples.low);
        const __m128 high = _mm_andnot_ps(magnitude, samples.high);
        insane_ = _mm_or_ps(insane_, _mm_or_ps(_mm_cmpnlt_ps(low, bound), _mm_cmpnlt_ps(high, bound)));
    }
    bool isSane() const { return _mm_movemask_ps(insane_) == 0; }

private:
    __m128 insane_ = _mm_setzero_ps();
};

#endif

/// The four runs of eight samples of one step, loaded at once. Each load and store moves its pointer on,
/// which ARMv7 does within the instruction.
struct Step {
    Eight runs[4];
};

/// The next eight samples, and the pointer moved past them.
[[gnu::always_inline]] inline Eight takeEight(const float*& from) {
    const Eight samples = loadEight(from);
    from += 8;
    return samples;
}

[[gnu::always_inline]] inline void putEight(float*& to, Eight samples) {
    storeEight(to, samples);
    to += 8;
}

[[gnu::always_inline]] inline Step loadStep(const float*& from) {
    // Written out: GCC does not unroll a loop over the runs at -O2, and would go through the stack.
    const Eight first = takeEight(from);
    const Eight second = takeEight(from);
    const Eight third = takeEight(from);
    const Eight fourth = takeEight(from);
    return {{first, second, third, fourth}};
}

[[gnu::always_inline]] inline void storeStep(float*& to, const Step& step) {
    putEight(to, step.runs[0]);
    putEight(to, step.runs[1]);
    putEight(to, step.runs[2]);
    putEight(to, step.runs[3]);
}

template <bool Copies>
bool scan(const float* from, float* to, int count) {
    // Two of them, so that each maximum waits for the one before it less often.
    Loudest even;
    Loudest odd;
    const float* const end = from + (count - count % kStep);
    while (from != end) {
        const Step step = loadStep(from);
        if constexpr (Copies)
            storeStep(to, step);
        even.meet(step.runs[0]);
        odd.meet(step.runs[1]);
        even.meet(step.runs[2]);
        odd.meet(step.runs[3]);
    }
    bool sane = even.isSane() && odd.isSane();
    for (int i = 0; i < count % kStep; ++i) {
        if constexpr (Copies)
            to[i] = from[i];
        sane &= isSane(from[i]);
    }
    return sane;
}

} // namespace

bool areSaneSamples(const float* samples, int count) {
    return scan<false>(samples, nullptr, count);
}

bool copySaneSamples(const float* from, float* to, int count) {
    return scan<true>(from, to, count);
}

void copySamples(const float* from, float* to, int count) {
#if defined(__ARM_NEON)
    const float* const end = from + (count - count % kStep);
    while (from != end)
        storeStep(to, loadStep(from));
    count %= kStep;
#endif
    if (count > 0)
        std::memcpy(to, from, count * sizeof(float));
}

} // namespace zelvo
