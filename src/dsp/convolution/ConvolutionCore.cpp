/*
 * Cuts each response into partitions of one block and keeps their spectra, so that a block of
 * output is one inverse transform of summed products. process collects input into frames while it
 * plays the block rendered before. When the block is full, processBlock transforms the inputs into
 * a ring of past spectra, then sums and renders each output for the next block to play. That order
 * matters: rendering overwrites what was just played, and the sums need the newest input spectra.
 */
#include "dsp/convolution/ConvolutionCore.h"

#include "zdsp/core/vector_math.h"
#include "zdsp/fft/spectrum_accumulator.h"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Twice this is 1 << 29, already a power of two, so the rounded FFT size still fits an int.
constexpr int kMaxBlockSize = 1 << 28;

/// Room for the convolution of two blocks, whose length need not be a power of two.
int fftSizeFor(int blockSize) {
    if (blockSize < 1 || blockSize > kMaxBlockSize)
        throw std::invalid_argument("unsupported convolution block size");
    // A block of 480 needs 960 and gets 1024.
    return static_cast<int>(std::bit_ceil(2u * blockSize));
}

/// Overlap-add transforms into one row while the overlap of the last block is in the other.
std::size_t rowsPerOutput(ConvolutionCore::Method method) {
    return method == ConvolutionCore::Method::overlapAdd ? 2 : 1;
}

bool sameTaps(const ConvolutionCore::Path& a, const ConvolutionCore::Path& b) {
    // Compares addresses, not values: equal responses in separate arrays are stored twice.
    return a.taps.data() == b.taps.data() && a.taps.size() == b.taps.size();
}

} // namespace

ConvolutionCore::Rows::Rows(std::size_t count, std::size_t length) : length_(length) {
    // Dividing avoids an overflow in count * length; length must not be zero.
    if (count > values_.max_size() / length)
        throw std::bad_alloc();
    values_.resize(count * length);
}

void ConvolutionCore::Rows::clear(std::size_t first, std::size_t count) {
    std::fill_n((*this)[first], count * length_, 0.0f);
}

void ConvolutionCore::Rows::clear() {
    std::ranges::fill(values_, 0.0f);
}

float* ConvolutionCore::History::spectrum(int input, std::size_t age) {
    // With newest and age both below length, one subtraction wraps the sum: for length 4, newest 3
    // and age 2, slot 5 becomes 1.
    const std::size_t slot = newest + age;
    return spectra[input * length + (slot < length ? slot : slot - length)];
}

ConvolutionCore::ConvolutionCore(const Layout& layout, std::span<const Path> paths)
    : layout_(layout), fftSize_(fftSizeFor(layout.blockSize)), inputFrames_(layout.maxInputs, fftSize_),
      outputFrames_(layout.maxOutputs * rowsPerOutput(layout.method), fftSize_),
      sum_(zdsp::planar_spectrum_size(fftSize_)) {
    std::size_t numPartitions = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const Path& path = paths[i];
        const std::size_t count = (path.taps.size() + layout.blockSize - 1) / layout.blockSize;
        // Channels with one response share its spectra.
        if (i == 0 || !sameTaps(path, paths[i - 1]))
            numPartitions += count;
        // A shared path did not raise the total, so the subtraction lands on its predecessor's
        // range: counts of 3, 3 (shared) and 2 start at 0, 0 and 3.
        filters_.paths.push_back({path.input, path.output, numPartitions - count, count});
        filters_.numInputs = std::max(filters_.numInputs, path.input + 1);
        filters_.numOutputs = std::max(filters_.numOutputs, path.output + 1);
        history_.length = std::max(history_.length, count);
    }
    filters_.partitions = Rows(numPartitions, sum_.size());
    history_.spectra = Rows(filters_.numInputs * history_.length, sum_.size());
    transformFilters(paths);
}

void ConvolutionCore::transformFilters(std::span<const Path> paths) {
    zdsp_fft_r2c_plan* plan = fft_.realPlan(fftSize_);
    std::vector<float> block(fftSize_);
    std::size_t next = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // A shared path starts before next, because the path ahead of it has already filled the
        // range.
        if (filters_.paths[i].firstPartition != next)
            continue;
        for (std::span<const float> taps = paths[i].taps; !taps.empty();) {
            const std::size_t count = std::min<std::size_t>(taps.size(), layout_.blockSize);
            std::fill(std::copy_n(taps.begin(), count, block.begin()), block.end(), 0.0f);
            zdsp::fft_r2c_planar(filters_.partitions[next++], block.data(), plan);
            taps = taps.subspan(count);
        }
    }
}

// On forget the history travels with the filters, since its ring was sized for them. On keep it
// stays, so the new filters must fit its inputs and length. Frames and position stay on their own
// side, and the block being collected carries on.
void ConvolutionCore::exchangeFilters(ConvolutionCore& other, PastInput pastInput) noexcept {
    std::swap(filters_, other.filters_);
    if (pastInput == PastInput::forget) {
        std::swap(history_, other.history_);
        // Clearing is put off: with no live inputs, transformInputs zeroes each input's ring
        // before using it again.
        history_.liveInputs = other.history_.liveInputs = 0;
    }
}

void ConvolutionCore::reset() {
    history_.liveInputs = 0;
    inputFrames_.clear();
    outputFrames_.clear();
    position_ = 0;
    newestRow_ = 0;
}

void ConvolutionCore::process(Channels<const float> inputs, Channels<float> outputs, int numSamples,
                              Options options) {
    const int numInputs = std::clamp(inputs.count, 0, layout_.maxInputs);
    const int numOutputs = std::clamp(outputs.count, 0, layout_.maxOutputs);
    const int blockStart = layout_.method == Method::overlapSave ? layout_.blockSize : 0;
    for (int done = 0; done < numSamples;) {
        const int chunk = std::min(numSamples - done, layout_.blockSize - position_);
        // All inputs of the chunk are copied before any output is written, which is what allows
        // in-place calls.
        for (int input = 0; input < numInputs; ++input)
            std::copy_n(inputs[input] + done, chunk, inputFrames_[input] + blockStart + position_);
        // Replaces samples left by an earlier block, in case the input comes back before this
        // block is full.
        for (int input = numInputs; input < layout_.maxInputs; ++input)
            std::fill_n(inputFrames_[input] + blockStart + position_, chunk, 0.0f);
        for (int output = 0; output < numOutputs; ++output) {
            float* samples = outputs[output] + done;
            if (options.accumulate)
                zdsp_vec_add(samples, playedBlock(output) + position_, samples, chunk);
            else
                std::copy_n(playedBlock(output) + position_, chunk, samples);
        }
        done += chunk;
        position_ += chunk;
        if (position_ == layout_.blockSize) {
            position_ = 0;
            processBlock(numInputs, numOutputs, options.sharedInput);
        }
    }
}

// In overlap-save the tail of the convolution wraps round onto the start of the transform, at most
// up to index blockSize - 2, so the second block is unaffected.
float* ConvolutionCore::playedBlock(int output) {
    // Overlap-save plays the second half of the output transform.
    if (layout_.method == Method::overlapSave)
        return outputFrames_[output] + layout_.blockSize;
    return outputFrames_[2 * static_cast<std::size_t>(output) + newestRow_];
}

void ConvolutionCore::processBlock(int numInputs, int numOutputs, bool sharedInput) {
    transformInputs(std::min(numInputs, filters_.numInputs));
    const int sounding = std::min(numOutputs, filters_.numOutputs);
    // Flipping before rendering makes the row just played the previous one, whose end renderOutput
    // still needs.
    newestRow_ = 1 - newestRow_;
    for (int output = 0; output < sounding; ++output)
        renderOutput(output, outputSpectrum(output, sharedInput));
    const std::size_t rows = rowsPerOutput(layout_.method);
    outputFrames_.clear(sounding * rows, (layout_.maxOutputs - sounding) * rows);
}

void ConvolutionCore::transformInputs(int numInputs) {
    // Steps down once for all inputs, from 0 to length - 1, so the former newest spectrum gets age
    // 1 and the oldest slot is overwritten.
    history_.newest = (history_.newest > 0 ? history_.newest : history_.length) - 1;
    for (int input = 0; input < numInputs; ++input) {
        // The input missed blocks or follows a reset or exchange, so its ring holds outdated
        // spectra.
        if (input >= history_.liveInputs)
            history_.spectra.clear(input * history_.length, history_.length);
        float* frame = inputFrames_[input];
        zdsp::fft_r2c_planar(history_.spectrum(input, 0), frame, fft_.realPlan(fftSize_));
        if (layout_.method == Method::overlapSave)
            std::copy_n(frame + layout_.blockSize, layout_.blockSize, frame);
    }
    history_.liveInputs = numInputs;
}

const float* ConvolutionCore::outputSpectrum(int output, bool sharedInput) {
    zdsp::spectrum_accumulator accumulator(sum_.data(), fftSize_);
    for (const TransformedPath& path : filters_.paths) {
        const int input = sharedInput ? 0 : path.input;
        if (path.output != output || input >= history_.liveInputs)
            continue;
        // Partition k holds the taps from k * blockSize on and so meets the block k steps old:
        // with blocks of 256, taps 512 to 767 meet age 2.
        for (std::size_t age = 0; age < path.numPartitions; ++age)
            accumulator.add_product(filters_.partitions[path.firstPartition + age],
                                    history_.spectrum(input, age));
    }
    return accumulator.finish();
}

void ConvolutionCore::renderOutput(int output, const float* spectrum) {
    zdsp_fft_r2c_plan* plan = fft_.realPlan(fftSize_);
    if (layout_.method == Method::overlapSave) {
        zdsp::fft_c2r_planar(outputFrames_[output], spectrum, plan);
        return;
    }
    // The block is the start of this transform plus the end of the one before, which stays where it is.
    float* block = playedBlock(output);
    // Adding into the other row changed its first block alone, so the overlap behind it is intact.
    const float* overlap =
        outputFrames_[2 * static_cast<std::size_t>(output) + 1 - newestRow_] + layout_.blockSize;
    zdsp::fft_c2r_planar(block, spectrum, plan);
    zdsp_vec_add(block, overlap, block, layout_.blockSize);
}
