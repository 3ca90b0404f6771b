/// The exported crossfade functions and the stateless gain ramp.

#include "api/Crossfade.h"
#include "api/ExportFrame.h"
#include "engine/SampleConversion.h"

#include <array>

using namespace zelvo;

namespace {

// Callers pass their own `__func__`, as here it would name this helper.
int refusingOnFailure(const char* function, auto body) {
    return guarded<int>(ZELVORT_REFUSED, AbnormalCondition{function}, body);
}

juce::AudioBuffer<float> workingBuffer(float* workspace, int numChannels, int numFrames) {
    if (workspace == nullptr)
        return allocateAudio(numChannels, numFrames);
    std::array<float*, ZELVO_MAX_CHANNELS> channels{};
    // Channels lie one after another, so the workspace needs `numChannels * numFrames` floats:
    // with 480 frames, channel 2 starts at 960. The `std::ptrdiff_t` counter keeps that product
    // out of `int` arithmetic.
    for (std::ptrdiff_t channel = 0; channel < numChannels; ++channel)
        channels[channel] = workspace + channel * numFrames;
    // JUCE copies the list of pointers but not the samples, so the local array may go, while the
    // workspace must outlive the buffer.
    return {channels.data(), numChannels, numFrames};
}

} // namespace

int zelvort_crossfade_init(zelvort_crossfade_state** stateOut, ZelvoObj* from, ZelvoObj* to, int maxFrames) {
    // The validated instances are compared, so the same instance twice is refused, and so are two
    // nulls, which would fade the dry signal into itself.
    if (stateOut == nullptr || maxFrames < 0 || validateHandle(from) == validateHandle(to))
        return ZELVORT_REFUSED;
    return refusingOnFailure(__func__, [&] {
        *stateOut = new zelvort_crossfade_state(validateHandle(from), validateHandle(to), maxFrames);
        return ZELVORT_DONE;
    });
}

int zelvort_crossfade_reinit(zelvort_crossfade_state* state, ZelvoObj* to) {
    if (state == nullptr)
        return ZELVORT_REFUSED;
    return refusingOnFailure(__func__, [&] {
        state->redirect(validateHandle(to));
        return ZELVORT_DONE;
    });
}

void zelvort_crossfade_free(zelvort_crossfade_state* state) {
    // Only the state is freed, not the instances it moved between. A null state does nothing.
    delete state;
}

int zelvort_crossfade(zelvort_crossfade_state* state, const void* input, void* output, int numFrames) {
    // The frame count is checked in `process`, against the `maxFrames` given at init.
    if (state == nullptr || input == nullptr || output == nullptr)
        return ZELVORT_REFUSED;
    return refusingOnFailure(__func__, [&] { return state->process(input, output, numFrames); });
}

int zelvort_apply_gain_ramp(float* workspace, const void* input, void* output, ZelvoSampleFormat inputFormat,
                            ZelvoSampleFormat outputFormat, int numChannels, int numFrames, float startGain,
                            float endGain) {
    if (input == nullptr || output == nullptr || numChannels < 1 || numChannels > ZELVO_MAX_CHANNELS ||
        numFrames < 0)
        return ZELVORT_REFUSED;
    return refusingOnFailure(__func__, [&] {
        juce::AudioBuffer<float> buffer = workingBuffer(workspace, numChannels, numFrames);
        if (convertFromSampleFormat(buffer, inputFormat, input, numFrames, 0, 0, numChannels, false) != 0)
            return ZELVORT_REFUSED;
        // The gain's step is the difference divided by the frame count, so 0 frames have no step.
        // The end gain itself is not reached: from 1 to 0 over 4 frames the factors are 1, 0.75,
        // 0.5 and 0.25, and a following block would start at 0.
        if (numFrames > 0)
            buffer.applyGainRamp(0, numFrames, startGain, endGain);
        // Float input, or the gains, can make samples that are not audio: the host gets silence for them.
        silenceUnlessAudio(buffer, 0, numFrames, numChannels);
        if (convertToSampleFormat(buffer, outputFormat, output, numFrames, 0, 0, numChannels, false) != 0)
            return ZELVORT_REFUSED;
        return ZELVORT_DONE;
    });
}
