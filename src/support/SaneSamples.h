/// Whether a block holds audio at all: every sample finite and within a level that no effect makes of sane
/// input. Cheap enough to run on every block on the audio thread, and cheaper still where the samples are
/// being copied anyway.
#pragma once

namespace zelvo {

/// 2^50, about 300 dB above full scale: the smallest magnitude that is not audio. An effect boosts by some
/// tens of dB, so only input that is not audio, or a recursion that such input has wrecked, comes near it.
/// Below it, the energy of a long block of samples is still a float (4096 · 2^100 < 2^128), so a level
/// detector fed with them has not overflowed yet.
inline constexpr float kFirstMagnitudeNotAudio = 0x1p50f;

/// False when a sample is NaN or infinite, or its magnitude is `kFirstMagnitudeNotAudio` or more.
bool areSaneSamples(const float* samples, int count);

/// Copies `count` samples to a place that does not overlap them, and answers as `areSaneSamples` does for
/// them.
bool copySaneSamples(const float* from, float* to, int count);

#if defined(__SSE2__)
/// The widths of x86 vectors that the checks can work in. They use the widest that the processor has.
enum class SampleLanes { four, eight };
SampleLanes widestSampleLanes();
/// As above, in vectors of this width, which the processor must have.
bool areSaneSamples(SampleLanes lanes, const float* samples, int count);
bool copySaneSamples(SampleLanes lanes, const float* from, float* to, int count);
#endif

/// Copies `count` samples to a place that does not overlap them. On ARMv7 this takes half the instructions
/// of the C library's copy.
void copySamples(const float* from, float* to, int count);

} // namespace zelvo
