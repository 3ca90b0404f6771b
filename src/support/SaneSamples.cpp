/*
 * Checks that the samples of a block stay below kFirstMagnitudeNotAudio in magnitude, if wanted
 * while copying them, and also offers a copy without the check. A block is split into steps of 32
 * samples, handled by NEON, SSE or AVX code where available, and a tail of up to 31, handled by
 * plain loops. The verdicts of both parts are combined at the end. Nothing stops early at a bad
 * sample, so a checked copy is complete even when the answer is false.
 */
#include "support/SaneSamples.h"

#include <cmath>
#include <cstring>

#if defined(__arm__) && defined(__ARM_NEON)
#include <arm_neon.h>
#elif defined(__SSE2__)
#include <immintrin.h>
#endif

namespace zelvo {
namespace {

/// Samples in one step of the vector loops, so that the loop's own instructions count little.
constexpr int kStep = 32;

// An infinity fails as well, as it is less than nothing.
bool isSane(float sample) {
    return std::fabs(sample) < kFirstMagnitudeNotAudio; // false for NaN
}

#if defined(__arm__) && defined(__ARM_NEON)

// GCC spends as many instructions on addresses as on the work in these loops, so their steps are written out:
// each load and store of eight samples moves its pointer on within the instruction. The largest magnitude met
// is kept in each lane of four accumulators; a NEON maximum is NaN where either side is, so a NaN stays.

#define ZELVO_LOAD_STEP                                                                                      \
    "vld1.32 {d16-d19}, [%[from]]!\n\t"                                                                      \
    "vld1.32 {d20-d23}, [%[from]]!\n\t"                                                                      \
    "vld1.32 {d24-d27}, [%[from]]!\n\t"                                                                      \
    "vld1.32 {d28-d31}, [%[from]]!\n\t"
#define ZELVO_STORE_STEP                                                                                     \
    "vst1.32 {d16-d19}, [%[to]]!\n\t"                                                                        \
    "vst1.32 {d20-d23}, [%[to]]!\n\t"                                                                        \
    "vst1.32 {d24-d27}, [%[to]]!\n\t"                                                                        \
    "vst1.32 {d28-d31}, [%[to]]!\n\t"
// The magnitudes overwrite the samples in q8 to q15, so a copying loop has to store them before
// this part.
#define ZELVO_MEET_STEP                                                                                      \
    "vabs.f32 q8, q8\n\t"                                                                                    \
    "vabs.f32 q9, q9\n\t"                                                                                    \
    "vabs.f32 q10, q10\n\t"                                                                                  \
    "vabs.f32 q11, q11\n\t"                                                                                  \
    "vabs.f32 q12, q12\n\t"                                                                                  \
    "vabs.f32 q13, q13\n\t"                                                                                  \
    "vabs.f32 q14, q14\n\t"                                                                                  \
    "vabs.f32 q15, q15\n\t"                                                                                  \
    "vmax.f32 %q[a], %q[a], q8\n\t"                                                                          \
    "vmax.f32 %q[b], %q[b], q9\n\t"                                                                          \
    "vmax.f32 %q[c], %q[c], q10\n\t"                                                                         \
    "vmax.f32 %q[d], %q[d], q11\n\t"                                                                         \
    "vmax.f32 %q[a], %q[a], q12\n\t"                                                                         \
    "vmax.f32 %q[b], %q[b], q13\n\t"                                                                         \
    "vmax.f32 %q[c], %q[c], q14\n\t"                                                                         \
    "vmax.f32 %q[d], %q[d], q15\n\t"
// d16 to d31 are the same registers as q8 to q15; naming them keeps the compiler from placing the
// accumulators there. "cc" stands for the flags set by subs, and "memory" for the samples reached
// only through pointers.
#define ZELVO_STEP_REGISTERS                                                                                 \
    "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29", "d30", \
        "d31", "cc", "memory"

/// The largest magnitudes met in whole steps.
class Loudest {
public:
    // The loop tests its counter at the bottom, so it must not be entered with zero steps: it
    // would read 32 samples and count on from -1. On return, from points behind the last whole
    // step, where the tail begins.
    void meetSteps(const float*& from, int steps) {
        if (steps > 0)
            asm volatile("1:\n\t" ZELVO_LOAD_STEP ZELVO_MEET_STEP "subs %[steps], %[steps], #1\n\t"
                         "bne 1b"
                         : [from] "+r"(from), [steps] "+r"(steps), [a] "+w"(a_), [b] "+w"(b_), [c] "+w"(c_),
                           [d] "+w"(d_)
                         :
                         : ZELVO_STEP_REGISTERS);
    }

    // Moves both pointers on to the tail. The store sits between load and check, while the
    // registers still hold the signed samples.
    void copyAndMeetSteps(const float*& from, float*& to, int steps) {
        if (steps > 0)
            asm volatile("1:\n\t" ZELVO_LOAD_STEP ZELVO_STORE_STEP ZELVO_MEET_STEP
                         "subs %[steps], %[steps], #1\n\t"
                         "bne 1b"
                         : [from] "+r"(from), [to] "+r"(to), [steps] "+r"(steps), [a] "+w"(a_), [b] "+w"(b_),
                           [c] "+w"(c_), [d] "+w"(d_)
                         :
                         : ZELVO_STEP_REGISTERS);
    }

    // Folds the four accumulators into one, then its four lanes into two and those into one. The
    // pairwise maximum passes a NaN on too, and the final comparison is false for it.
    bool isSane() const {
        const float32x4_t all = vmaxq_f32(vmaxq_f32(a_, b_), vmaxq_f32(c_, d_));
        float32x2_t pairs = vpmax_f32(vget_low_f32(all), vget_high_f32(all));
        pairs = vpmax_f32(pairs, pairs);
        return vget_lane_f32(pairs, 0) < kFirstMagnitudeNotAudio;
    }

private:
    // Zero is the least magnitude, so it does not affect the maximum, and a block without whole
    // steps counts as sane.
    float32x4_t a_ = vdupq_n_f32(0.0f);
    float32x4_t b_ = vdupq_n_f32(0.0f);
    float32x4_t c_ = vdupq_n_f32(0.0f);
    float32x4_t d_ = vdupq_n_f32(0.0f);
};

// The same loop without the check, with the same guard against zero steps and the same advance of
// both pointers.
void copySteps(const float*& from, float*& to, int steps) {
    if (steps > 0)
        asm volatile("1:\n\t" ZELVO_LOAD_STEP ZELVO_STORE_STEP "subs %[steps], %[steps], #1\n\t"
                     "bne 1b"
                     : [from] "+r"(from), [to] "+r"(to), [steps] "+r"(steps)
                     :
                     : ZELVO_STEP_REGISTERS);
}

#undef ZELVO_LOAD_STEP
#undef ZELVO_STORE_STEP
#undef ZELVO_MEET_STEP
#undef ZELVO_STEP_REGISTERS

#elif defined(__SSE2__)

/// The lanes in which a sample that is not audio was met in whole steps. "Not less than" holds for NaN.
class Loudest {
public:
    // Leaves from at the first sample of the tail, as the NEON version does. The loads accept any
    // alignment.
    void meetSteps(const float*& from, int steps) {
        for (; steps > 0; --steps, from += kStep)
            for (int i = 0; i < kStep; i += 4)
                meet(_mm_loadu_ps(from + i));
    }

    void copyAndMeetSteps(const float*& from, float*& to, int steps) {
        for (; steps > 0; --steps, from += kStep, to += kStep)
            for (int i = 0; i < kStep; i += 4) {
                // One load serves both the copy and the check.
                const __m128 samples = _mm_loadu_ps(from + i);
                _mm_storeu_ps(to + i, samples);
                meet(samples);
            }
    }

    // A comparison sets all bits of a lane or none, and movemask gathers the top bit of each lane,
    // so zero means that no lane met a bad sample.
    bool isSane() const { return _mm_movemask_ps(insane_) == 0; }

private:
    void meet(__m128 samples) {
        // -0.0f has only its sign bit set; clearing that bit in the samples gives their
        // magnitudes.
        const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), samples);
        // Results are gathered with OR, so a lane once marked stays marked to the end of the
        // block.
        insane_ = _mm_or_ps(insane_, _mm_cmpnlt_ps(magnitude, _mm_set1_ps(kFirstMagnitudeNotAudio)));
    }

    __m128 insane_ = _mm_setzero_ps();
};

// The same in eight lanes, where the processor has them: with half of the loads and stores, a copy that looks
// at its samples costs little more than the C library's copy. Whole steps only; "not less than" holds for
// NaN.

__attribute__((target("avx"))) bool areSaneStepsAvx(const float* from, int steps) {
    // Only this function and its copying twin are compiled for AVX. They may be called only on a
    // processor that has it, or they end in an illegal instruction.
    __m256 insane = _mm256_setzero_ps();
    for (; steps > 0; --steps, from += kStep)
        for (int i = 0; i < kStep; i += 8) {
            const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_loadu_ps(from + i));
            insane = _mm256_or_ps(
                insane, _mm256_cmp_ps(magnitude, _mm256_set1_ps(kFirstMagnitudeNotAudio), _CMP_NLT_UQ));
        }
    return _mm256_movemask_ps(insane) == 0;
}

// The pointers are taken by value, so unlike the methods of Loudest this leaves the caller's where
// they were.
__attribute__((target("avx"))) bool copySaneStepsAvx(const float* from, float* to, int steps) {
    __m256 insane = _mm256_setzero_ps();
    for (; steps > 0; --steps, from += kStep, to += kStep)
        for (int i = 0; i < kStep; i += 8) {
            const __m256 samples = _mm256_loadu_ps(from + i);
            _mm256_storeu_ps(to + i, samples);
            const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), samples);
            insane = _mm256_or_ps(
                insane, _mm256_cmp_ps(magnitude, _mm256_set1_ps(kFirstMagnitudeNotAudio), _CMP_NLT_UQ));
        }
    return _mm256_movemask_ps(insane) == 0;
}

SampleLanes findWidestLanes() {
    // The query below may run while static objects are still being initialised, before the
    // compiler's runtime has looked at the processor, so that is requested first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") ? SampleLanes::eight : SampleLanes::four;
}

/// Found as the library is loaded, so that no block waits for it.
const SampleLanes kWidestLanes = findWidestLanes();

} // namespace

// Needs external linkage, so the unnamed namespace is closed before it and opened again for the
// helpers that follow.
SampleLanes widestSampleLanes() {
    return kWidestLanes;
}

namespace {

#endif

#if !defined(__arm__) || !defined(__ARM_NEON)

// Advances both pointers by whole steps, as the NEON version does, because copySamples relies on
// finding them at the tail.
void copySteps(const float*& from, float*& to, int steps) {
    std::memcpy(to, from, sizeof(float) * kStep * steps);
    from += kStep * steps;
    to += kStep * steps;
}

#endif

// Looks at each sample without an early exit, so the time depends on the count alone. An empty
// tail is sane.
bool saneTail(const float* samples, int count) {
    bool sane = true;
    for (int i = 0; i < count; ++i)
        sane &= isSane(samples[i]);
    return sane;
}

// Copies every sample, whatever the verdict.
bool copySaneTail(const float* from, float* to, int count) {
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
    return saneTail(from, count);
}

} // namespace

#if defined(__arm__) && defined(__ARM_NEON)

bool areSaneSamples(const float* samples, int count) {
    Loudest loudest;
    // Moves samples itself, so the next line finds the tail there. With a count of 100, three
    // steps take 96 samples and the tail has 4.
    loudest.meetSteps(samples, count / kStep);
    return loudest.isSane() & saneTail(samples, count % kStep);
}

bool copySaneSamples(const float* from, float* to, int count) {
    Loudest loudest;
    loudest.copyAndMeetSteps(from, to, count / kStep);
    // The single & matters: && would skip copySaneTail after a bad sample in the steps and leave
    // the end of the target unwritten.
    return loudest.isSane() & copySaneTail(from, to, count % kStep);
}

#elif defined(__SSE2__)

// The caller chooses the width. Eight lanes require a processor with AVX, which widestSampleLanes
// reports.
bool areSaneSamples(SampleLanes lanes, const float* samples, int count) {
    const int steps = count / kStep;
    bool sane = true;
    if (lanes == SampleLanes::eight) {
        sane = areSaneStepsAvx(samples, steps);
    } else {
        Loudest loudest;
        // meetSteps moves the pointer it is given, so it gets a copy; the tail below is counted
        // from the original samples.
        const float* from = samples;
        loudest.meetSteps(from, steps);
        sane = loudest.isSane();
    }
    return sane & saneTail(samples + steps * kStep, count % kStep);
}

bool copySaneSamples(SampleLanes lanes, const float* from, float* to, int count) {
    const int steps = count / kStep;
    bool sane = true;
    if (lanes == SampleLanes::eight) {
        sane = copySaneStepsAvx(from, to, steps);
    } else {
        Loudest loudest;
        // Copies again, as both pointers are moved and the tail is found from the unmoved ones.
        const float* source = from;
        float* target = to;
        loudest.copyAndMeetSteps(source, target, steps);
        sane = loudest.isSane();
    }
    // Not &&, since the right side also does the copying of the tail. With a count of 70, it takes
    // the 6 samples from index 64 on.
    return sane & copySaneTail(from + steps * kStep, to + steps * kStep, count % kStep);
}

// Uses the width found when the library was loaded, so no processor query is made per block.
bool areSaneSamples(const float* samples, int count) {
    return areSaneSamples(widestSampleLanes(), samples, count);
}

bool copySaneSamples(const float* from, float* to, int count) {
    return copySaneSamples(widestSampleLanes(), from, to, count);
}

#else

// Elsewhere, plain loops.

bool areSaneSamples(const float* samples, int count) {
    // Without vector code, the whole block is treated as a tail.
    return saneTail(samples, count);
}

bool copySaneSamples(const float* from, float* to, int count) {
    return copySaneTail(from, to, count);
}

#endif

void copySamples(const float* from, float* to, int count) {
    // A negative count would turn into a huge size in memcpy: -5 leaves a remainder of -5, which
    // becomes unsigned in the multiplication by sizeof.
    if (count <= 0)
        return;
    copySteps(from, to, count / kStep);
    // Both pointers have been moved by copySteps and now stand at the remainder.
    std::memcpy(to, from, sizeof(float) * (count % kStep));
}

} // namespace zelvo
