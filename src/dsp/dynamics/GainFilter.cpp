/*
 * Builds the filter from half its taps: the table holds the response up to and including its
 * centre, and the rest is mirrored from it when the filter is created.
 */
#include "dsp/dynamics/GainFilter.h"

#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>
#include <array>

namespace zelvo {
namespace {

constexpr int kCentre = 31;
constexpr int kLength = 2 * kCentre + 1;
constexpr int kBlockSize = 128;

constexpr std::array<float, kCentre + 1> kUpToCentre{
    0.00719398726f, 0.0078359358f, 0.0084827831f, 0.00913263485f, 0.00978355482f, 0.0104335751f,
    0.0110807018f,  0.0117229261f, 0.0123582287f, 0.0129845925f,  0.0136000058f,  0.0142024765f,
    0.0147900349f,  0.0153607456f, 0.0159127153f, 0.0164441001f,  0.0169531144f,  0.0174380336f,
    0.017897211f,   0.0183290783f, 0.018732151f,  0.0191050433f,  0.0194464624f,  0.0197552256f,
    0.0200302582f,  0.0202706009f, 0.0204754118f, 0.0206439756f,  0.0207756981f,  0.0208701175f,
    0.0209269039f,  0.0209458545f};

} // namespace

std::unique_ptr<PartitionedConvolver> createGainFilter() {
    std::array<float, kLength> taps{};
    std::copy(kUpToCentre.begin(), kUpToCentre.end(), taps.begin());
    // Fills from the last tap backwards, so entry 0 lands on tap 62 and entry 30 on tap 32. Both
    // copies write entry 31 to tap 31, which is why the table holds the centre just once.
    std::copy(kUpToCentre.begin(), kUpToCentre.end(), taps.rbegin());
    auto filter = std::make_unique<PartitionedConvolver>(1);
    filter->setFilter(taps.data(), kLength, kCentre, kBlockSize);
    return filter;
}

} // namespace zelvo
