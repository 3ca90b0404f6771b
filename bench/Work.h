/// The measured work besides whole effects: each is set up by its constructor, and `step()` does one unit of
/// it. The benchmark programs time the steps; bench_count counts their instructions.
#pragma once

#include "dsp/convolution/MimoFftConvolver.h"
#include "tests/support/Signals.h"
#include "zdsp/core/fir.h"
#include "zdsp/core/iir_bank.h"
#include "zdsp/core/io_buffer.h"
#include "zdsp/core/module.h"
#include "zdsp/fft/fft.h"
#include "zelvo/zelvo.h"

#include <fftw3.h>
#include <zita-convolver.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zelvo::bench {

/// Noise and room for its spectrum, aligned as FFTW likes them.
struct FftBuffers {
    explicit FftBuffers(int size);
    FftBuffers(const FftBuffers&) = delete;
    FftBuffers& operator=(const FftBuffers&) = delete;
    ~FftBuffers();

    int n;
    float* samples;
    fftwf_complex* bins;
};

/// One real transform of `size` points a step, forward or inverse.
class ZdspRealFft {
public:
    ZdspRealFft(int size, bool inverse);
    ZdspRealFft(const ZdspRealFft&) = delete;
    ZdspRealFft& operator=(const ZdspRealFft&) = delete;
    ~ZdspRealFft();
    void step() const;

private:
    FftBuffers buffers_;
    bool inverse_;
    zdsp_fft_r2c_plan* plan_;
};

/// The same with FFTW, planned with `flags` and FFTW's default of keeping the input or not, as a convolver
/// plans it. The forward transform keeps its samples. The inverse may overwrite its spectrum (keeping it
/// would cost FFTW a copy, which ours does not need), so its step first puts the spectrum back, and every
/// step transforms the same numbers; `refill()` alone is that part of the step, which the figures take away.
class FftwRealFft {
public:
    FftwRealFft(int size, bool inverse, unsigned flags);
    FftwRealFft(const FftwRealFft&) = delete;
    FftwRealFft& operator=(const FftwRealFft&) = delete;
    ~FftwRealFft();
    void step() const;
    void refill() const;

private:
    FftBuffers buffers_;
    bool inverse_;
    test::Signal spectrum_;
    fftwf_plan plan_;
};

/// MIMOConvolver's convolver, 2 x 2 random paths of `taps`, 1024 frames a step.
class MimoConvolution {
public:
    static constexpr int kBlock = 1024;
    explicit MimoConvolution(size_t taps);
    void step();

private:
    MimoFftConvolver convolver_;
    test::Channels input_;
    test::Channels output_;
    std::vector<float*> inputs_;
    std::vector<float*> outputs_;
};

/// The sfx module, enabled, with a 2 x 2 preset of `taps` for both processing rates. A step is one of its
/// blocks of 256 frames.
class SfxModule {
public:
    static constexpr int kBlock = 256;
    explicit SfxModule(size_t taps);
    SfxModule(const SfxModule&) = delete;
    SfxModule& operator=(const SfxModule&) = delete;
    ~SfxModule();

    /// Decodes and transforms the preset again.
    void load() const;
    void step();

private:
    std::vector<char> memory_;
    zdsp_module* module_;
    std::string preset_;
    test::Channels input_;
    test::Channels audio_;
    std::vector<float*> channels_;
    zdsp_io_buffer io_;
};

/// zita-convolver on 2 x 2 random paths of `taps`, with one partition of `block` frames, so that all of its
/// work is done on the calling thread. A step is one block.
class ZitaConvolution {
public:
    ZitaConvolution(int taps, int block, unsigned options);
    ZitaConvolution(const ZitaConvolution&) = delete;
    ZitaConvolution& operator=(const ZitaConvolution&) = delete;
    ~ZitaConvolution();

    bool configured() const { return configured_; }
    void step();

private:
    Convproc convolver_;
    bool configured_ = false;
    int block_;
    test::Channels input_;
    test::Channels output_;
};

/// Ten peaking biquads on a stereo block of 256 frames a step, by `run` or by a plain scalar loop.
class BiquadCascade {
public:
    static constexpr int kFrames = 256;
    using Run = decltype(zdsp::run_biquads)*;
    static void plainLoop(std::span<const zdsp::biquad_channel> channels, std::int32_t numSections,
                          std::int32_t numFrames);

    explicit BiquadCascade(Run run);
    void step() const;

private:
    Run run_;
    std::vector<float> coefficients_;
    test::Signal input_;
    test::Channels states_;
    test::Channels outputs_;
    std::vector<zdsp::biquad_channel> channels_;
};

/// A 257-tap FIR on two channels of 256 frames a step, by `run` or by a plain scalar loop.
class FirFilter {
public:
    static constexpr int kFrames = 256;
    using Run = std::int32_t (*)(zdsp_fir_taps*, const float*, float*, std::int32_t);
    static std::int32_t plainLoop(zdsp_fir_taps* fir, const float* input, float* output, std::int32_t count);

    explicit FirFilter(Run run);
    FirFilter(const FirFilter&) = delete;
    FirFilter& operator=(const FirFilter&) = delete;
    void step();

private:
    Run run_;
    test::Signal taps_;
    test::Signal input_;
    test::Signal output_;
    test::Channels histories_;
    zdsp_fir_taps filters_[2];
};

/// `Zelvo_initialize` with the example phone's document, an instance of one of its configurations, prepared
/// for stereo float at 48 kHz, and its first block of `audio`. `loaded` runs once the document is loaded.
/// Returns the instance, or null when a call failed.
ZelvoObj* startToFirstBlock(const std::string& configuration, std::span<float> audio,
                            const std::function<void()>& loaded = {});

} // namespace zelvo::bench
