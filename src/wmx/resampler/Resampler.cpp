/*
 * Converts the sample rate with soxr, either a whole signal at once or a stream block by block.
 * Both go through Resampler, which owns the soxr state and a scratch buffer and appends what soxr
 * has ready to a vector. The whole-signal function pushes zeros after the signal until enough
 * output has come, then cuts it to length. The stream functions keep one Resampler between calls,
 * and the float overloads convert to double and back.
 */
#include "wmx/resampler/Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

namespace {

/// Throws std::bad_alloc for more samples than memory could hold.
size_t sampleCount(double count) {
    constexpr auto kMost = static_cast<double>(std::numeric_limits<Eigen::Index>::max()) / sizeof(double);
    // Compared before the cast, because converting a double too large for size_t is undefined.
    if (count >= kMost)
        throw std::bad_alloc();
    return static_cast<size_t>(count);
}

soxr_t createSoxr(double ratio, double attenuationDb) {
    constexpr double kDbPerBit = 6.02;
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ | SOXR_LINEAR_PHASE, 0);
    // 96 dB / 6.02 gives 15.9 bits; the limits of 15 and 33 bits correspond to about 90 and 199
    // dB.
    quality.precision = std::fmin(std::fmax(attenuationDb / kDbPerBit, 15), 33);
    quality.passband_end = 0.995;
    quality.stopband_begin = 1;
    quality.flags = SOXR_ROLLOFF_NONE | SOXR_DOUBLE_PRECISION | SOXR_HI_PREC_CLOCK;
    const soxr_io_spec_t formats = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_runtime_spec_t oneThread = soxr_runtime_spec(1);
    soxr_t soxr = soxr_create(1, ratio, 1, nullptr, &formats, &quality, &oneThread);
    if (soxr == nullptr)
        throw std::bad_alloc();
    return soxr;
}

} // namespace

class Resampler {
public:
    // The buffer has room for one block's output, rounded up, and a few samples more: 4096 at a
    // ratio of 0.5 need 2048 + 16. So process must not feed more than maxBlockLength_ at once.
    Resampler(double ratio, int maxBlockLength, double attenuationDb)
        : maxBlockLength_(maxBlockLength),
          ready_(sampleCount(std::ceil(maxBlockLength * ratio) + kSpareSamples)),
          soxr_(createSoxr(ratio, attenuationDb), soxr_delete) {}

    /// Appends what is ready to `output`. An empty input never reaches soxr, to which it would end the
    /// stream.
    void process(const Eigen::ArrayXd& input, std::vector<double>& output) {
        for (std::span rest(input.data(), input.size()); !rest.empty();) {
            const size_t length = std::min(rest.size(), maxBlockLength_);
            size_t produced = 0;
            if (soxr_process(soxr_.get(), rest.data(), length, nullptr, ready_.data(), ready_.size(),
                             &produced) != nullptr)
                throw std::bad_alloc();
            output.insert(output.end(), ready_.data(), ready_.data() + produced);
            rest = rest.subspan(length);
        }
    }

private:
    static constexpr int kSpareSamples = 16;

    size_t maxBlockLength_;
    std::vector<double> ready_;
    std::unique_ptr<soxr, decltype(&soxr_delete)> soxr_;
};

Eigen::ArrayXd resampleArray(const Eigen::ArrayXd& signal, double ratio, double attenuationDb) {
    constexpr int kBlockLength = 4096;
    if (!std::isfinite(ratio) || ratio <= 0)
        return {};
    const size_t length = sampleCount(std::round(static_cast<double>(signal.size()) * ratio));
    if (length == 0)
        return {};

    std::vector<double> output;
    output.reserve(length);
    Resampler resampler(ratio, kBlockLength, attenuationDb);
    resampler.process(signal, output);
    const Eigen::ArrayXd silence = Eigen::ArrayXd::Zero(kBlockLength);
    // Silence drives out the samples that the long filter still holds back, without ending the
    // stream; the surplus is cut off below.
    while (output.size() < length)
        resampler.process(silence, output);
    return Eigen::ArrayXd::Map(output.data(), static_cast<Eigen::Index>(length));
}

Eigen::ArrayXf resampleArray(const Eigen::ArrayXf& signal, double ratio, double attenuationDb) {
    // eval() makes a real ArrayXd, an exact match for the double overload.
    return resampleArray(signal.cast<double>().eval(), ratio, attenuationDb).cast<float>();
}

bool createResampler(Resampler** resampler, double ratio, int maxBlockLength, double attenuationDb) {
    // The range test is negated so that NaN fails it too.
    if (resampler == nullptr || !(ratio >= 0.1 && ratio <= 10) || maxBlockLength < 1)
        return false;
    *resampler = new Resampler(ratio, maxBlockLength, attenuationDb);
    return true;
}

void destroyResampler(Resampler* resampler) {
    delete resampler;
}

// Needs a live converter, whose filter state carries over from block to block. The result varies
// in length and may be empty.
Eigen::ArrayXd resampleBlock(Resampler* resampler, const Eigen::ArrayXd& block) {
    std::vector<double> output;
    resampler->process(block, output);
    return Eigen::ArrayXd::Map(output.data(), std::ssize(output));
}

Eigen::ArrayXf resampleBlock(Resampler* resampler, const Eigen::ArrayXf& block) {
    return resampleBlock(resampler, block.cast<double>().eval()).cast<float>();
}

} // namespace ZelvoWmxEigen::wmxEigen
