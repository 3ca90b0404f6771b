/*
 * Filters samples in place with second-order recursive sections, and designs low-pass and
 * high-pass coefficients for them. A section keeps its history in `z1` and `z2`, so successive
 * calls continue one stream until `biquadReset`.
 */
#include "wmx/BiquadSection.h"

#include <cmath>
#include <new>
#include <numbers>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

/// The cookbook section with a double zero at z = `zero`: -1 makes a low-pass, 1 a high-pass.
void designWithDoubleZero(BiquadCoefficients* target, float sampleRate, float cornerHz, float q, float zero) {
    const float omega = 2 * cornerHz * std::numbers::pi_v<float> / sampleRate;
    const float alpha = std::sin(omega) / (2 * q);
    const float cosine = std::cos(omega);
    const float gain = 0.5f * (1 + zero * cosine);
    // The numerator is gain * (1 - zero / z)^2. For a low-pass at a quarter of the rate with q =
    // 0.5, cosine is 0 and alpha 1: 0.5, 1, 0.5 over an a0 of 2 gives 0.25, 0.5, 0.25, which sum
    // to a gain of 1 at 0 Hz.
    biquadSetCoefficientsNormalized(target, gain, -2 * zero * gain, gain, 1 + alpha, -2 * cosine, 1 - alpha);
}

// Direct form II: the recursion runs first, and the two delays hold its results, not past inputs
// or outputs.
float tick(BiquadState& biquad, float input) {
    const float fedBack = input - biquad.a1 * biquad.z1 - biquad.a2 * biquad.z2 + biquad.offset;
    const float output = biquad.b2 * biquad.z2 + biquad.b1 * biquad.z1 + biquad.b0 * fedBack;
    biquad.z2 = biquad.z1;
    biquad.z1 = fedBack;
    return output;
}

void run(BiquadState* biquad, float* samples, int count, bool backwards) {
    BiquadState local = *biquad; // A copy, which the samples cannot alias.
    for (int i = 0; i < count; ++i) {
        float& sample = samples[backwards ? count - 1 - i : i];
        sample = tick(local, sample);
    }
    // The offset changes sign after each call, so it does not push the filter one way for good.
    local.offset = -local.offset;
    *biquad = local;
}

} // namespace

// On failure `*biquad` stays as it was; on success the caller owns the section until
// `biquadDestroy`.
bool biquadCreate(BiquadState** biquad, float b0, float b1, float b2, float a1, float a2) {
    auto* created = new (std::nothrow) BiquadState;
    if (created == nullptr)
        return false;
    biquadSetCoefficients(created, b0, b1, b2, a1, a2);
    *biquad = created;
    return true;
}

bool biquadCreateUnity(BiquadState** biquad) {
    return biquadCreate(biquad, 1, 0, 0, 0, 0);
}

void biquadDestroy(BiquadState* biquad) {
    delete biquad;
}

void biquadSetCoefficients(BiquadCoefficients* target, float b0, float b1, float b2, float a1, float a2) {
    *target = {.a1 = a1, .a2 = a2, .b0 = b0, .b1 = b1, .b2 = b2};
}

void biquadSetCoefficientsNormalized(BiquadCoefficients* target, float b0, float b1, float b2, float a0,
                                     float a1, float a2) {
    // `tick` takes a0 as 1, so the others are divided by it; it must not be zero.
    const float scale = 1 / a0;
    biquadSetCoefficients(target, b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale);
}

void designBiquadLowpass(BiquadCoefficients* target, float sampleRate, float cornerHz, float q) {
    designWithDoubleZero(target, sampleRate, cornerHz, q, -1);
}

void designBiquadHighpass(BiquadCoefficients* target, float sampleRate, float cornerHz, float q) {
    designWithDoubleZero(target, sampleRate, cornerHz, q, 1);
}

void biquadReset(BiquadState* biquad) {
    biquad->z1 = biquad->z2 = 0;
}

void biquadProcess(BiquadState* biquad, float* samples, int count) {
    run(biquad, samples, count, false);
}

void biquadProcessReverse(BiquadState* biquad, float* samples, int count) {
    // Begins at the last sample with the history the previous call left, in whichever direction
    // that ran.
    run(biquad, samples, count, true);
}

} // namespace ZelvoWmxEigen::wmxEigen
