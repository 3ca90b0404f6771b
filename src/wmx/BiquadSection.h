/// One second-order section in direct form II, as a plain record with free functions.
/// Only creation allocates; a record belongs to one thread at a time.
#pragma once

namespace ZelvoWmxEigen::wmxEigen {

/// (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). Stored feedback first, although functions take b0
/// first.
struct BiquadCoefficients {
    float a1 = 0, a2 = 0;
    float b0 = 1, b1 = 0, b2 = 0;
};

struct BiquadState : BiquadCoefficients {
    float z1 = 0, z2 = 0;
    /// Keeps the state clear of denormals in silence; its sign flips every block, so that it leaves no DC.
    float offset = 1e-20f;
};

/// Make a record for `biquadDestroy` to free. Without memory they return false and leave `*biquad` alone.
bool biquadCreate(BiquadState** biquad, float b0, float b1, float b2, float a1, float a2);
bool biquadCreateUnity(BiquadState** biquad);
void biquadDestroy(BiquadState* biquad);

/// These four take a record as well as bare coefficients, and leave its state alone.
void biquadSetCoefficients(BiquadCoefficients* target, float b0, float b1, float b2, float a1, float a2);
void biquadSetCoefficientsNormalized(BiquadCoefficients* target, float b0, float b1, float b2, float a0,
                                     float a1, float a2);
void designBiquadLowpass(BiquadCoefficients* target, float sampleRate, float cornerHz, float q);
void designBiquadHighpass(BiquadCoefficients* target, float sampleRate, float cornerHz, float q);

void biquadReset(BiquadState* biquad);

/// Filter in place, forwards or backwards in time. One run of each gives zero phase.
void biquadProcess(BiquadState* biquad, float* samples, int count);
void biquadProcessReverse(BiquadState* biquad, float* samples, int count);

} // namespace ZelvoWmxEigen::wmxEigen
