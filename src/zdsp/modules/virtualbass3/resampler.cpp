#include "zdsp/modules/virtualbass3/resampler.h"

#include "zdsp/modules/virtualbass3/low_rate.h"

namespace zdsp::virtualbass3 {
namespace {

/// Unity at DC and a zero at half the rate.
constexpr second_order_filter k_prefilter{
    .coefficients = {0.443880647f, 0.887761295f, 0.443880647f, -0.619995952f, -0.155526683f}};

/// A symmetric filter of `length` taps from its first half, followed by zeros.
template <std::size_t Size>
constexpr std::array<float, Size> mirrored(std::size_t length, std::array<float, Size> taps) {
    for (std::size_t i = 0; i < length / 2; ++i)
        taps[length - 1 - i] = taps[i];
    return taps;
}

constexpr auto k_by_2_taps = mirrored<36>(
    36, {0.0127930017f, 0.0148818232f, 0.0169772282f, 0.0190604366f, 0.0211124737f, 0.0231143832f,
         0.0250474419f, 0.0268933773f, 0.0286345724f, 0.0302542765f, 0.0317367949f, 0.0330676734f,
         0.0342338644f, 0.0352238864f, 0.0360279605f, 0.0366381146f, 0.0370482877f, 0.0372544043f});

constexpr auto k_by_8_taps =
    mirrored<56>(49, {-0.000834955834f, -0.00161406887f,  -0.00259365281f, -0.00371162221f, -0.0048682387f,
                      -0.00592794036f,  -0.0067251781f,   -0.00707420195f, -0.00678230869f, -0.0056656762f,
                      -0.00356653449f,  -0.000370197609f, 0.00397965405f,  0.00946900062f,  0.0160061922f,
                      0.0234203655f,    0.0314661264f,    0.0398345254f,   0.0481697619f,   0.0560905002f,
                      0.0632142872f,    0.0691831261f,    0.0736881495f,   0.076491423f,    0.0774429291f});

constexpr zdsp_multirate_stage k_by_2{
    .factor = 2, .num_taps = k_by_2_taps.size(), .delay = 18, .coefficients = k_by_2_taps.data()};
constexpr zdsp_multirate_stage k_by_8{
    .factor = 8, .num_taps = k_by_8_taps.size(), .delay = 24, .coefficients = k_by_8_taps.data()};
constexpr const zdsp_multirate_stage* k_stages[] = {&k_by_2, &k_by_8};

} // namespace

resampler::resampler(memory_carver& carver, std::int32_t max_frames)
    : bank_(carve_multirate(carver, {.block_size = max_frames,
                                     .max_taps = k_by_8.num_taps,
                                     .num_decimator_channels = 1,
                                     .num_interpolator_channels = 1,
                                     .num_stages = std::size(k_stages)})),
      prefilter_(k_prefilter) {
    if (carver.placing())
        zdsp_multirate_set_stages(bank_, k_stages);
}

void resampler::reset() {
    prefilter_.reset();
    zdsp_multirate_reset(bank_);
}

void resampler::decimate(float* input, float* low_output, std::int32_t num_frames) {
    prefilter_.process(input, input, num_frames);
    zdsp_multirate_analyze(bank_, &input, num_frames, &low_output, nullptr);
}

void resampler::interpolate(const float* low_input, float* output, std::int32_t num_frames) {
    zdsp_multirate_synthesize(bank_, &low_input, nullptr, num_frames / k_decimation, &output);
}

} // namespace zdsp::virtualbass3
