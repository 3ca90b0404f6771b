/*
 * Turns a matrix of responses into a list of paths for one overlap-add core and guards that core
 * with a loaded flag. Loading builds a second core and adopts it, and swapFilters adopts one that
 * was prepared elsewhere, so both take effect in the same way.
 */
#include "dsp/convolution/MimoFftConvolver.h"

#include <algorithm>
#include <utility>

namespace {

std::vector<ConvolutionCore::Path> pathsOf(const MimoFilterMatrix& filters, bool outputMajor,
                                           const ConvolutionCore::Layout& layout) {
    std::vector<ConvolutionCore::Path> paths;
    for (int row = 0; row < std::ssize(filters); ++row) {
        for (int column = 0; column < std::ssize(filters.front()); ++column) {
            // The path's taps refer to the matrix without copying, so it must outlive the
            // construction of the core. In output-major order, filters[1][0] leads from input 0 to
            // output 1.
            ConvolutionCore::Path path{outputMajor ? column : row, outputMajor ? row : column, {}};
            if (column < std::ssize(filters[row]))
                path.taps = filters[row][column];
            if (path.input < layout.maxInputs && path.output < layout.maxOutputs)
                paths.push_back(path);
        }
    }
    return paths;
}

} // namespace

MimoFftConvolver::MimoFftConvolver(int fftSize, int maxInputs, int maxOutputs)
    : core_(
          {ConvolutionCore::Method::overlapAdd, fftSize / 2, std::max(maxInputs, 1), std::max(maxOutputs, 1)},
          {}) {}

void MimoFftConvolver::loadFilters(const MimoFilterMatrix& filters, bool outputMajor) {
    const auto paths = pathsOf(filters, outputMajor, core_.layout());
    // Also true for an empty list, so a matrix whose paths all lie beyond the maxima keeps the
    // current filters too.
    if (std::ranges::all_of(paths, [](const ConvolutionCore::Path& path) { return path.taps.empty(); }))
        return;
    ConvolutionCore prepared(core_.layout(), paths);
    adopt(prepared);
}

void MimoFftConvolver::swapFilters(MimoFftConvolver& prepared) noexcept {
    // An unloaded source changes nothing here, whereas exchangeFilters would pass its unloaded
    // state on.
    if (std::exchange(prepared.loaded_, false))
        adopt(prepared.core_);
}

void MimoFftConvolver::exchangeFilters(MimoFftConvolver& other) noexcept {
    core_.exchangeFilters(other.core_, ConvolutionCore::PastInput::forget);
    std::swap(loaded_, other.loaded_);
}

void MimoFftConvolver::adopt(ConvolutionCore& prepared) noexcept {
    // With equal layouts the block in progress and the overlap stay here. Otherwise the whole core
    // is swapped, with its buffers, position and block size, so the latency can change.
    if (core_.layout() == prepared.layout())
        core_.exchangeFilters(prepared, ConvolutionCore::PastInput::forget);
    else
        std::swap(core_, prepared);
    loaded_ = true;
}

void MimoFftConvolver::process(float* const* inputs, int numSamples, int numInputs, float* const* outputs,
                               int numOutputs, bool accumulate) {
    // While unloaded, separate outputs are not written at all; the input is not copied to them.
    if (loaded_)
        core_.process({inputs, numInputs},
                      {outputs != nullptr ? outputs : inputs, numOutputs != 0 ? numOutputs : numInputs},
                      numSamples, {.accumulate = accumulate});
}
