/// Uniformly partitioned FFT convolution of some inputs into some outputs, one block late: what all the
/// convolvers here run on. Construction transforms the filters and makes every buffer and plan; nothing
/// else allocates. New filters are therefore built aside, in a core of their own, and exchanged.
#pragma once

#include "dsp/convolution/FftPlanCache.h"

#include <cstddef>
#include <span>
#include <vector>

class ConvolutionCore {
public:
    /// Both give the same output from a fixed filter. After an exchange, overlap-add still plays out what
    /// the old filters made of the last block, whereas overlap-save keeps nothing of them.
    enum class Method { overlapAdd, overlapSave };

    /// Whether new filters also meet the blocks that came before them.
    enum class PastInput { keep, forget };

    struct Layout {
        Method method;
        int blockSize;
        int maxInputs;
        int maxOutputs;

        bool operator==(const Layout&) const = default;
    };

    /// The response from one input to one output, both within the layout. The taps may be empty.
    struct Path {
        int input;
        int output;
        std::span<const float> taps;
    };

    /// Every `stride`-th of the caller's channels.
    template <class Sample>
    struct Channels {
        Sample* const* first;
        int count;
        std::ptrdiff_t stride = 1;

        Sample* operator[](int channel) const { return first[channel * stride]; }
    };

    struct Options {
        /// Adds to the outputs instead of replacing them.
        bool accumulate = false;
        /// Feeds every path from input 0.
        bool sharedInput = false;
    };

    ConvolutionCore(const Layout& layout, std::span<const Path> paths);

    const Layout& layout() const { return layout_; }

    /// Exchanges filters with a core of the same layout; they sound from the next block step on. Keeping the
    /// past input also takes filters for as many inputs and of the same length.
    void exchangeFilters(ConvolutionCore& other, PastInput pastInput) noexcept;

    /// Takes any number of samples, also in place. Channels beyond the layout are left alone, and inputs
    /// that are not given count as silent.
    void process(Channels<const float> inputs, Channels<float> outputs, int numSamples, Options options);

    /// Forgets all audio.
    void reset();

private:
    /// Equally long float arrays in one allocation.
    class Rows {
    public:
        Rows() = default;
        Rows(std::size_t count, std::size_t length);

        float* operator[](std::size_t row) { return values_.data() + row * length_; }
        void clear(std::size_t first, std::size_t count);
        void clear();

    private:
        std::size_t length_ = 0;
        std::vector<float> values_;
    };

    struct TransformedPath {
        int input;
        int output;
        std::size_t firstPartition;
        std::size_t numPartitions;
    };

    struct Filters {
        std::vector<TransformedPath> paths;
        Rows partitions;
        int numInputs = 0;
        int numOutputs = 0;
    };

    /// The spectra of each input's latest blocks, as a ring in which age rises with the slot.
    struct History {
        Rows spectra;
        std::size_t length = 1;
        std::size_t newest = 0;
        /// The inputs that are up to date. Any other is cleared before it is used again.
        int liveInputs = 0;

        float* spectrum(int input, std::size_t age);
    };

    void transformFilters(std::span<const Path> paths);
    void processBlock(int numInputs, int numOutputs, bool sharedInput);
    void transformInputs(int numInputs);
    const float* outputSpectrum(int output, bool sharedInput);
    void renderOutput(int output, const float* spectrum);
    float* playedBlock(int output);

    Layout layout_;
    int fftSize_;
    FftPlanCache fft_;
    Filters filters_;
    History history_;
    /// What is transformed: the previous block (overlap-save only), the one being collected, then zeros.
    Rows inputFrames_;
    /// The output transforms, of which a block is played. Overlap-add keeps two for each output, the newest
    /// and the one before, whose end overlaps the block.
    Rows outputFrames_;
    int newestRow_ = 0;
    std::vector<float> sum_;
    int position_ = 0;
};
