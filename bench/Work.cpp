/*
 * Runs repeatable units of signal processing over noise prepared ahead of time. Constructors
 * allocate the buffers, build the plans, filters and presets, and wire raw pointers into member
 * storage, so a step only has to run its kernel plus any copying that the kernel needs. Where the
 * work overwrites its own input, the step first restores it from a kept copy. Filter states and
 * histories carry over from one step to the next. The free function at the end takes the library
 * from loading a document to its first processed block.
 */
#include "bench/Work.h"

#include "tests/support/FilterBlobs.h"
#include "tests/support/host/Examples.h"
#include "zdsp/modules/sfx/sfx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelvo::bench {
namespace {

using test::Channels;
using test::noise;

// Tied to fixed sizes elsewhere: the four paths of `randomMatrix`, the four filters of `SfxModule`
// and the two-element `filters_` of `FirFilter`.
constexpr int kChannels = 2;
constexpr int kSections = 10;
constexpr int kTaps = 257;

MimoFilterMatrix randomMatrix(size_t numTaps) {
    return {{noise(numTaps, 0.01, 1), noise(numTaps, 0.01, 2)},
            {noise(numTaps, 0.01, 3), noise(numTaps, 0.01, 4)}};
}

} // namespace

// A real transform has only size / 2 + 1 distinct bins, the others being conjugates: 256 points
// give 129 bins, or 258 floats, the size + 2 that the classes below copy in. That count holds for
// an even size.
FftBuffers::FftBuffers(int size)
    : n(size), samples(fftwf_alloc_real(size)), bins(fftwf_alloc_complex(size / 2 + 1)) {}

FftBuffers::~FftBuffers() {
    fftwf_free(samples);
    fftwf_free(bins);
}

ZdspRealFft::ZdspRealFft(int size, bool inverse)
    : buffers_(size), inverse_(inverse), plan_(zdsp_fft_alloc_r2c(size)) {
    std::ranges::copy(noise(size), buffers_.samples);
    std::ranges::copy(noise(size + 2), &buffers_.bins[0][0]);
}

ZdspRealFft::~ZdspRealFft() {
    std::free(plan_);
}

void ZdspRealFft::step() const {
    // Relies on `zdsp_complex` having the layout of `fftwf_complex`, two adjacent floats.
    auto* bins = reinterpret_cast<zdsp_complex*>(buffers_.bins);
    if (inverse_)
        zdsp_fft_c2r(buffers_.samples, bins, plan_);
    else
        zdsp_fft_r2c(bins, buffers_.samples, plan_);
}

// The plan keeps the addresses of both arrays, so `buffers_` has to be declared before `plan_` and
// stay in place while the plan lives.
FftwRealFft::FftwRealFft(int size, bool inverse, unsigned flags)
    : buffers_(size), inverse_(inverse), spectrum_(noise(size + 2)),
      plan_(inverse ? fftwf_plan_dft_c2r_1d(size, buffers_.bins, buffers_.samples, flags)
                    : fftwf_plan_dft_r2c_1d(size, buffers_.samples, buffers_.bins, flags)) {
    // Planning may have written over both arrays.
    std::ranges::copy(noise(size), buffers_.samples);
    refill();
}

FftwRealFft::~FftwRealFft() {
    fftwf_destroy_plan(plan_);
}

void FftwRealFft::step() const {
    if (inverse_)
        refill();
    fftwf_execute(plan_);
}

void FftwRealFft::refill() const {
    // As memory, as a convolver copies it, and not a float at a time as GCC compiles std::ranges::copy here.
    std::memcpy(buffers_.bins, spectrum_.data(), spectrum_.size() * sizeof(float));
}

// `output_` copies `input_` only for its shape. The pointer lists aim into both, so neither may be
// resized later.
MimoConvolution::MimoConvolution(size_t taps)
    : convolver_(2 * kBlock, kChannels, kChannels), input_(kChannels, noise(kBlock)), output_(input_) {
    convolver_.loadFilters(randomMatrix(taps), false);
    for (int c = 0; c < kChannels; ++c) {
        inputs_.push_back(input_[c].data());
        outputs_.push_back(output_[c].data());
    }
}

void MimoConvolution::step() {
    convolver_.process(inputs_.data(), kBlock, kChannels, outputs_.data(), kChannels, false);
}

// The module lives inside `memory_`, and `io_` reaches `audio_` through `channels_`, so the
// members' declaration order matters here.
SfxModule::SfxModule(size_t taps)
    : memory_(zdsp_sfx_get_memory_size()), module_(zdsp::as_module(memory_.data())),
      input_(kChannels, noise(kBlock)), audio_(input_), channels_(test::pointers(audio_)),
      io_(zdsp::make_io_buffer(channels_.data(), kChannels, kBlock)) {
    static_assert(kBlock == zdsp::k_builtin_static_parameters.max_frames);
    const Channels filters(4, noise(taps, 0.01));
    preset_ = test::wire::mimoPreset(filters, 0, 44100) + test::wire::mimoPreset(filters);
    // `memory_` starts zeroed, so `ops` is usable only after this call.
    zdsp_sfx_init(module_);
    module_->ops->set_float_param(module_, zdsp::sfx::k_param_enable, 1.0f);
    module_->ops->prepare(module_, kChannels, kChannels, 48000, kBlock);
    load();
}

// This body runs before the members are destroyed, so `memory_` still holds the module while it
// closes.
SfxModule::~SfxModule() {
    module_->ops->close(module_);
}

void SfxModule::load() const {
    module_->ops->set_param(module_, zdsp::sfx::k_filter_blob, preset_.data(), preset_.size());
}

void SfxModule::step() {
    // The module processes `audio_` in place; without this copy each step would filter the
    // previous step's output.
    for (int channel = 0; channel < kChannels; ++channel)
        std::ranges::copy(input_[channel], channels_[channel]);
    module_->ops->process(module_, &io_);
}

ZitaConvolution::ZitaConvolution(int taps, int block, unsigned options)
    : block_(block), input_(kChannels, noise(block)), output_(input_) {
    MimoFilterMatrix filters = randomMatrix(taps);
    convolver_.set_options(options);
    // On failure `configured_` stays false, so callers check `configured()` before the first
    // `step()`, and the destructor stops nothing.
    if (convolver_.configure(kChannels, kChannels, taps, block, block, block, 1.0f) != 0)
        return;
    // Impulse responses go in after `configure` has made room for them and before processing
    // starts.
    for (int from = 0; from < kChannels; ++from)
        for (int to = 0; to < kChannels; ++to)
            convolver_.impdata_create(from, to, 1, filters[from][to].data(), 0, taps);
    convolver_.start_process(0, SCHED_OTHER);
    configured_ = true;
}

ZitaConvolution::~ZitaConvolution() {
    if (configured_)
        convolver_.stop_process();
}

void ZitaConvolution::step() {
    // zita's input position moves on with `process`, so the pointer is fetched anew for every
    // block.
    for (int channel = 0; channel < kChannels; ++channel)
        std::ranges::copy(input_[channel], convolver_.inpdata(channel));
    convolver_.process(true);
    for (int channel = 0; channel < kChannels; ++channel)
        std::copy_n(convolver_.outdata(channel), block_, output_[channel].begin());
}

// Transposed direct form II, each sample passing through all sections before the next one.
// Feedback is added, so the last two coefficients are stored with their signs already flipped.
void BiquadCascade::plainLoop(std::span<const zdsp::biquad_channel> channels, std::int32_t numSections,
                              std::int32_t numFrames) {
    for (const zdsp::biquad_channel& channel : channels) {
        for (int i = 0; i < numFrames; ++i) {
            float x = channel.input[i];
            for (int k = 0; k < numSections; ++k) {
                const float* section = channel.coefficients + k * zdsp::k_biquad_coefficients;
                float* state = channel.state + k * zdsp::k_biquad_states;
                // With coefficients 0.5, 0.2, 0.1, 0.3, -0.4 and cleared state, an input of 1
                // gives y = 0.5 and leaves states 0.35 and -0.1; a following 0 gives y = 0.35.
                const float y = section[0] * x + state[0];
                // Has to come before the next line, since it needs the old `state[1]`.
                state[0] = section[1] * x + section[3] * y + state[1];
                state[1] = section[2] * x + section[4] * y;
                x = y;
            }
            channel.output[i] = x;
        }
    }
}

BiquadCascade::BiquadCascade(Run run)
    : run_(run), coefficients_(size_t{kSections} * zdsp::k_biquad_coefficients), input_(noise(kFrames)),
      states_(kChannels, test::Signal(size_t{kSections} * zdsp::k_biquad_states)),
      outputs_(kChannels, test::Signal(kFrames)) {
    for (int k = 0; k < kSections; ++k) {
        // Centres double from 30 Hz to 15360 Hz at k = 9; an eleventh section would land at 30720
        // Hz, above half the 48 kHz rate.
        const zdsp_iir_filter_parameters filter{
            zdsp_iir_filter_parameters_dtype_peak, static_cast<float>(30 << k), 3, 1, 2, true};
        zdsp_biquad_design(&filter, 48000, &coefficients_[size_t{zdsp::k_biquad_coefficients} * k]);
    }
    // The channels share coefficients and input, but each needs its own state and output.
    for (int c = 0; c < kChannels; ++c)
        channels_.push_back({coefficients_.data(), states_[c].data(), input_.data(), outputs_[c].data()});
}

void BiquadCascade::step() const {
    run_(std::span(channels_), kSections, kFrames);
}

std::int32_t FirFilter::plainLoop(zdsp_fir_taps* fir, const float* input, float* output, std::int32_t count) {
    // New samples go behind the `num_taps` older ones, so the history must hold `num_taps + count`
    // floats.
    std::copy_n(input, count, fir->history + fir->num_taps);
    for (int i = 0; i < count; ++i) {
        // The last tap meets the newest sample, so taps are in reversed time order. With 257 taps,
        // output 0 reads history 1 to 257 and output 255 reads 256 to 512, the last of 513 floats.
        float sum = 0.0f;
        for (int k = 0; k < fir->num_taps; ++k)
            sum += fir->taps[k] * fir->history[i + 1 + k];
        output[i] = sum;
    }
    zdsp_fir_taps_shift(fir, count);
    return fir->num_taps;
}

FirFilter::FirFilter(Run run)
    : run_(run), taps_(noise(kTaps)), input_(noise(kFrames)), output_(kFrames),
      histories_(kChannels, test::Signal(kTaps + kFrames)), filters_{} {
    for (int c = 0; c < kChannels; ++c)
        zdsp_fir_taps_init(&filters_[c], kTaps, taps_.data(), histories_[c].data(), kFrames);
}

// Both filters write to the same `output_`, which ends up holding the second one's result; only
// their histories are separate.
void FirFilter::step() {
    for (zdsp_fir_taps& filter : filters_)
        run_(&filter, input_.data(), output_.data(), kFrames);
}

// `audio` is interleaved stereo, so 512 floats make 256 frames. It is overwritten with the output,
// and so has room for at most two output channels. The caller destroys the returned instance.
ZelvoObj* startToFirstBlock(const std::string& configuration, std::span<float> audio,
                            const std::function<void()>& loaded) {
    constexpr int kFormat = ZELVO_FORMAT_FLOAT;
    const auto frames = static_cast<int>(audio.size() / 2);
    ZelvoObj* zelvo = nullptr;
    Zelvo_initialize(test::phoneDocument());
    if (loaded)
        loaded();
    if (Zelvo_create(&zelvo, Zelvo_getConfigIndexFromName(configuration.c_str())) != ZELVO_OK)
        return nullptr;
    Zelvo_prepareToPlay(zelvo, 48000, 2, frames, kFormat, kFormat, ZELVO_KEEP_PRESET);
    if (Zelvo_processBlock(zelvo, audio.data(), audio.data(), frames) != ZELVO_OK) {
        Zelvo_destroy(zelvo);
        return nullptr;
    }
    return zelvo;
}

} // namespace zelvo::bench
