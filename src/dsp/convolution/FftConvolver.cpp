/*
 * Filters one channel by the cheapest route for its length. Short responses go through the
 * time-domain FIR, which also runs any sections; from kMinEngineTaps on, the FFT engine takes the
 * taps and fir_ keeps the sections alone. In that case a delay line feeds the sections so that
 * their response starts right after the engine's last tap. process picks the route by what the
 * constructor made.
 */
#include "dsp/convolution/FftConvolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>

namespace {

constexpr int kMinEngineTaps = 256;
// Caps the latency at 1024 samples; longer responses get more partitions instead of a larger
// transform.
constexpr int kMaxFftSize = 2048;
/// The most samples that the time-domain parts take at once.
constexpr int kChunkSize = 256;

/// From a1, a2, b0, b1 to the DSP core's b0, b1, -a1, -a2.
std::vector<float> coreCoefficients(const float* sections, int numSections) {
    std::vector<float> coefficients;
    for (int i = 0; i < numSections; ++i, sections += zdsp::k_fir_section_coefficients)
        coefficients.insert(coefficients.end(), {sections[2], sections[3], -sections[0], -sections[1]});
    return coefficients;
}

} // namespace

FftConvolver::FftConvolver(const float* taps, const float* sections, int numTaps, int numSections)
    : sectionCoefficients_(coreCoefficients(sections, numSections)),
      sectionStates_(sectionCoefficients_.size() / zdsp::k_fir_section_coefficients *
                     zdsp::k_fir_section_states) {
    if (numTaps >= kMinEngineTaps) {
        // 300 taps give an FFT of 512 and a latency of 256, while 5000 taps give 2048 and 1024.
        const unsigned fftSize = std::bit_ceil<unsigned>(std::min(numTaps, kMaxFftSize));
        engine_ = std::make_unique<FftConvolverEngine>(static_cast<int>(fftSize));
        engine_->loadFilter(taps, numTaps);
    } else if (numTaps > 0) {
        std::reverse_copy(taps, taps + numTaps, std::back_inserter(reversedTaps_));
    }
    history_.resize(reversedTaps_.size() + kChunkSize);

    if (engine_ && numSections > 0) {
        // With 300 taps and a latency of 256, the last tap sounds 555 samples after its input, so
        // the sections start at 556.
        const int delay = numTaps + getLatency();
        sectionDelayMemory_.resize(zdsp::measure(zdsp::carve_delay, delay));
        zdsp::memory_carver carver(sectionDelayMemory_.data());
        sectionDelay_ = zdsp::carve_delay(carver, delay);
        zdsp_delay_set_delay(sectionDelay_, delay);
    }
    // Comes last because it hands fir_ pointers into the arrays, which must not be resized
    // afterwards.
    reset();
}

void FftConvolver::reset() {
    zdsp_fir_init(&fir_, static_cast<int>(reversedTaps_.size()),
                  static_cast<int>(sectionStates_.size() / zdsp::k_fir_section_states), reversedTaps_.data(),
                  sectionCoefficients_.data(), history_.data(), sectionStates_.data(), kChunkSize);
    if (engine_)
        engine_->reset();
    if (sectionDelay_ != nullptr)
        zdsp_delay_clear(sectionDelay_);
}

void FftConvolver::process(float* samples, int numSamples) {
    if (!engine_)
        processDirect(samples, numSamples);
    else if (sectionDelay_ != nullptr)
        processWithSections(samples, numSamples);
    else
        engine_->process(samples, numSamples);
}

void FftConvolver::processDirect(float* samples, int numSamples) {
    // Chunks may not exceed the size given to zdsp_fir_init, for which history_ has room beyond
    // the taps.
    for (int done = 0; done < numSamples; done += kChunkSize)
        zdsp_fir_process(&fir_, samples + done, samples + done, std::min(numSamples - done, kChunkSize));
}

void FftConvolver::processWithSections(float* samples, int numSamples) {
    std::array<float, kChunkSize> delayed;
    for (int done = 0; done < numSamples; done += kChunkSize) {
        const int chunk = std::min(numSamples - done, kChunkSize);
        // The delay must read the input first, as the engine then overwrites it in place.
        zdsp_delay_process(sectionDelay_, samples + done, delayed.data(), chunk);
        engine_->process(samples + done, chunk);
        zdsp_fir_sections_process(&fir_.sections, delayed.data(), samples + done, chunk);
    }
}
