/*
 * Works in the frequency domain: the STFT calls zdsp_upmix_split_bins with spectra whose first two
 * channels are the inputs and become outputs. A weight divides each bin into bass and the rest,
 * and the rest is shared out by how alike the two sides are. Cutoff and rate determine the
 * weights, the mode determines the number of outputs, and the callback reads both from the shared
 * zdsp_upmix. Prepare has to come before audio, since the weights need a sample rate.
 */
#include "zdsp/modules/wyndolar/upmix.h"

#include "zdsp/core/stft.h"
#include "zdsp/fft/complex4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

namespace simd = zelvo::simd;
using simd::Float4;
using zdsp::complex4;

constexpr int k_num_inputs = 2;
constexpr int k_main_channels = 3;
constexpr int k_max_lfe_channels = ZDSP_UPMIX_MAX_OUTPUTS - k_main_channels;

/// Where the bass goes. A mode is its number of bass channels.
enum class bass_mode : std::int32_t {
    in_the_sides = 0, ///< Back into left and right.
    mixed = 1,        ///< The mean of both sides, in one channel.
    one_a_side = 2,   ///< Each side's in a channel of its own.
};

/// A bin that is this quiet on either side is left where it is.
constexpr float k_power_threshold = 0.01048576f;

} // namespace

// The STFT calls back with a pointer to this object, so it must stay where it was carved.
struct zdsp_upmix {
    zdsp_stft* stft = nullptr;
    std::int32_t fft_size = 0;
    std::int32_t sample_rate = 0;
    /// The share of each bin that is not bass, padded to whole vectors.
    float* weights = nullptr;
    float cutoff_hz = 0;
    // Stays within 0 to 2; an invalid mode is replaced by 0 and remembered only through
    // layout_valid.
    std::int32_t lfe_mode = 0;
    bool layout_valid = true;
    std::int32_t num_outputs = ZDSP_UPMIX_MAX_OUTPUTS;
    std::array<float, 4> gains{1, 1, 1, 1};
};

namespace {

/// They add up to 1.
struct bin_shares {
    Float4 direct;
    Float4 center;
    Float4 ambience;
};

/// cos(x pi / 2) for x from -1 to 1. The series is within 1e-8 there.
ZELVO_FORCE_INLINE Float4 quarter_cosine(Float4 x) {
    constexpr std::array k_series{-1.0f / 3628800, 1.0f / 40320, -1.0f / 720, 1.0f / 24, -1.0f / 2, 1.0f};
    const Float4 angle = x * (std::numbers::pi_v<float> / 2);
    const Float4 square = angle * angle;
    Float4 sum(1.0f / 479001600);
#pragma GCC unroll 6
    for (const float coefficient : k_series)
        sum = sum * square + coefficient;
    return sum;
}

ZELVO_FORCE_INLINE bin_shares estimate_shares(complex4 left, complex4 right) {
    const Float4 zero(0.0f);
    const Float4 one(1.0f);
    const Float4 left_power = left.re * left.re + left.im * left.im;
    const Float4 right_power = right.re * right.re + right.im * right.im;
    // The selects at the end overwrite these lanes, so whatever the divisions below make of a
    // silent bin is dropped.
    const auto quiet = simd::lessOrEqual(xsimd::min(left_power, right_power), Float4(k_power_threshold));

    const Float4 imbalance = xsimd::abs(simd::divide(right_power - left_power, left_power + right_power));
    const Float4 centrality = quarter_cosine(imbalance);
    const Float4 correlation = left.re * right.re + left.im * right.im;
    const Float4 in_phase = simd::divide(correlation * correlation, left_power * right_power);
    const Float4 quadrature = one - in_phase;

    // What the sides share is the center, unless they are more than 90 degrees apart.
    const Float4 common = in_phase * centrality * centrality;
    const Float4 center = simd::select(simd::greaterThan(correlation, zero), common, zero);
    const Float4 direct = in_phase - common + quadrature * imbalance;
    // The last term collects what was common but in opposite phase. Added together, the three
    // shares reduce to in_phase + quadrature, which is 1.
    const Float4 ambience = quadrature * (one - imbalance) + (common - center);
    return {simd::select(quiet, one, direct), simd::select(quiet, zero, center),
            simd::select(quiet, zero, ambience)};
}

/// The part gains, one in every lane.
struct lane_gains {
    explicit lane_gains(const std::array<float, 4>& gains)
        : direct(gains[ZDSP_UPMIX_DIRECT_PART]), center(gains[ZDSP_UPMIX_CENTER_PART]),
          ambience(gains[ZDSP_UPMIX_AMBIENCE_PART]), lfe(gains[ZDSP_UPMIX_LFE_PART]) {}

    Float4 direct;
    Float4 center;
    Float4 ambience;
    Float4 lfe;
};

/// Bins k to k + 3: the inputs in the first two channels become the outputs.
template <bass_mode Bass>
ZELVO_FORCE_INLINE void
split_four_bins(const std::array<zdsp::interleaved_view<float>, ZDSP_UPMIX_MAX_OUTPUTS>& channels,
                const lane_gains& gain, const float* weights, int k) {
    // Both inputs are read before any store, because the first two channels are also outputs.
    const complex4 left = channels[0].load(k);
    const complex4 right = channels[1].load(k);
    const bin_shares shares = estimate_shares(left, right);

    const Float4 weight = simd::load(weights + k);
    const complex4 left_high = left * weight;
    const complex4 right_high = right * weight;
    const complex4 left_bass = (left - left_high) * gain.lfe;
    const complex4 right_bass = (right - right_high) * gain.lfe;

    // The center takes the mean of its share; the difference stays with the direct sound.
    const Float4 half_center = shares.center * 0.5f;
    const complex4 difference = (left_high - right_high) * (half_center * gain.direct);
    const Float4 staying = shares.direct * gain.direct + shares.ambience * gain.ambience;
    // For left 2, right 1 and a center share of 0.345, without bass and at unit gains, left keeps
    // 2 * 0.655 + 0.173 = 1.48 and the center gets 3 * 0.173 = 0.52, together 2 again.
    complex4 left_out = left_high * staying + difference;
    complex4 right_out = right_high * staying - difference;

    if constexpr (Bass == bass_mode::in_the_sides) {
        left_out = left_out + left_bass;
        right_out = right_out + right_bass;
    } else if constexpr (Bass == bass_mode::mixed) {
        channels[k_main_channels].store(k, (left_bass + right_bass) * Float4(0.5f));
    } else {
        channels[k_main_channels].store(k, left_bass);
        channels[k_main_channels + 1].store(k, right_bass);
    }
    channels[0].store(k, left_out);
    channels[1].store(k, right_out);
    channels[2].store(k, (left_high + right_high) * (half_center * gain.center));
}

/// Bins 0 to `end` - 1, four at a time; `end` is a multiple of 4.
template <bass_mode Bass>
void split_bins(const zdsp_upmix& self, zdsp_complex* const* spectra, const float* weights, int end) {
    std::array<zdsp::interleaved_view<float>, ZDSP_UPMIX_MAX_OUTPUTS> channels{};
    for (int c = 0; c < ZDSP_UPMIX_MAX_OUTPUTS; ++c)
        channels[c].data = reinterpret_cast<float*>(spectra[c]);
    const lane_gains gains(self.gains);
    for (int k = 0; k < end; k += simd::kLanes)
        split_four_bins<Bass>(channels, gains, weights, k);
}

void split_bins(const zdsp_upmix& self, zdsp_complex* const* spectra, const float* weights, int end) {
    // Choosing the mode once here keeps the test out of the loop over the bins. Anything but 0 and
    // 1 is taken as 2, which holds because the callback returns early for an invalid layout.
    const auto mode = static_cast<bass_mode>(self.lfe_mode);
    if (mode == bass_mode::in_the_sides)
        split_bins<bass_mode::in_the_sides>(self, spectra, weights, end);
    else if (mode == bass_mode::mixed)
        split_bins<bass_mode::mixed>(self, spectra, weights, end);
    else
        split_bins<bass_mode::one_a_side>(self, spectra, weights, end);
}

/// The Nyquist bin fills no vector, so it takes a detour through padded copies.
void split_last_bin(const zdsp_upmix& self, zdsp_complex* const* spectra, int bin) {
    // The three spare lanes are zero and their results are thrown away. The weights are still read
    // four at a time from this bin, at 1024 points 512 to 515, which is why their buffer extends
    // past the last bin.
    zdsp_complex copies[ZDSP_UPMIX_MAX_OUTPUTS][simd::kLanes]{{spectra[0][bin]}, {spectra[1][bin]}};
    zdsp_complex* const padded[]{copies[0], copies[1], copies[2], copies[3], copies[4]};
    split_bins(self, padded, self.weights + bin, simd::kLanes);
    for (int c = 0; c < ZDSP_UPMIX_MAX_OUTPUTS; ++c)
        spectra[c][bin] = copies[c][0];
}

void zdsp_upmix_split_bins(void* context, zdsp_complex** spectra, int num_bins) {
    const zdsp_upmix self = *static_cast<const zdsp_upmix*>(context); // a copy that no store can touch
    if (!self.layout_valid) {
        // The inputs still stand in the first two spectra and would otherwise pass through to the
        // output.
        for (int c = 0; c < ZDSP_UPMIX_MAX_OUTPUTS; ++c)
            std::fill_n(spectra[c], num_bins, zdsp_complex{});
        return;
    }
    // The last bin is kept out so that whole vectors remain: 1024 points make 513 bins, of which
    // 512 are handled here.
    split_bins(self, spectra, self.weights, num_bins - 1);
    split_last_bin(self, spectra, num_bins - 1);
}

/// An eighth-order high-pass over the bins, exactly 1 from two octaves above the cutoff.
void update_weights(const zdsp_upmix& self) {
    // Before the first prepare there is no rate to divide by; a cutoff set that early is kept and
    // takes effect then.
    if (self.sample_rate < 1)
        return;
    // The cutoff falls on a whole bin: 100 Hz at 48 kHz and 1024 points is 2.13, so bin 2. That
    // bin's weight is 0.5, bin 1 gets 1 / 257, bin 4 gets 256 / 257, and from bin 8 on it is 1.
    // Under about 23 Hz the cutoff rounds to bin 0 and nothing counts as bass.
    const float cutoff_bin =
        std::round(static_cast<float>(self.fft_size) * self.cutoff_hz / static_cast<float>(self.sample_rate));
    // Bin 0 is set apart because the formula below divides by the bin number.
    self.weights[0] = cutoff_bin > 0 ? 0.0f : 1.0f;
    for (int k = 1; k <= self.fft_size / 2; ++k) {
        const auto bin = static_cast<float>(k);
        self.weights[k] = bin < 4 * cutoff_bin ? 1 / (std::pow(cutoff_bin / bin, 8.0f) + 1) : 1.0f;
    }
}

void zdsp_upmix_update_layout(zdsp_upmix& self) {
    self.layout_valid = self.lfe_mode >= 0 && self.lfe_mode <= k_max_lfe_channels;
    if (!self.layout_valid) {
        // With layout_valid false this 0 is not a working mode: num_outputs and the STFT keep the
        // last valid layout, and the silence lasts until a valid mode is set.
        self.lfe_mode = 0;
        return;
    }
    self.num_outputs = k_main_channels + self.lfe_mode;
    zdsp_stft_set_output_channels(self.stft, self.num_outputs);
}

} // namespace

zdsp_upmix* zdsp::carve_upmix(memory_carver& carver, const zdsp_upmix_config& config) {
    if (config.num_inputs != k_num_inputs || config.output_capacity != ZDSP_UPMIX_MAX_OUTPUTS ||
        config.history_length != 1)
        return nullptr;
    auto* self = carver.take<zdsp_upmix>();
    auto* weights = carver.take<float>(config.fft_size / 2 + simd::kLanes);
    const zdsp_stft_config stft_config{config.num_inputs, config.output_capacity, config.fft_size};
    zdsp_stft* stft = nullptr;
    carver.nest(zdsp_stft_get_memory_size(&stft_config), [&](std::int8_t** running) {
        zdsp_stft_init(&stft, &stft_config, zdsp_upmix_split_bins, self, running);
    });
    // There is no STFT while only the size is being measured, so self is not written in that case.
    if (stft == nullptr)
        return nullptr;
    *self = {.stft = stft, .fft_size = config.fft_size, .weights = weights};
    zdsp_upmix_update_layout(*self);
    return self;
}

std::uint32_t zdsp_upmix_get_memory_size(const zdsp_upmix_config* config) {
    return zdsp::measure(zdsp::carve_upmix, *config);
}

zdsp_status zdsp_upmix_init(zdsp_upmix** handle, const zdsp_upmix_config* config, std::int8_t** running) {
    if (handle == nullptr)
        return ZDSP_ERR_CHANNELS;
    *handle = zdsp::place(running, zdsp::carve_upmix, *config);
    return *handle != nullptr ? ZDSP_OK : ZDSP_ERR_CHANNELS;
}

zdsp_status zdsp_upmix_prepare(zdsp_upmix* self, std::int32_t sample_rate, std::int32_t block_size) {
    zdsp_stft_set_channels(self->stft, k_num_inputs, self->num_outputs, sample_rate, block_size);
    if (std::exchange(self->sample_rate, sample_rate) != sample_rate)
        update_weights(*self);
    return ZDSP_OK;
}

void zdsp_upmix_reset(zdsp_upmix* self) {
    zdsp_stft_reset(self->stft);
}

zdsp_status zdsp_upmix_close(zdsp_upmix* self) {
    return zdsp_stft_close(self->stft);
}

void zdsp_upmix_set_cutoff(zdsp_upmix* self, float cutoff_hz) {
    if (std::exchange(self->cutoff_hz, cutoff_hz) != cutoff_hz)
        update_weights(*self);
}

float zdsp_upmix_get_cutoff(const zdsp_upmix* self) {
    return self->cutoff_hz;
}

void zdsp_upmix_set_lfe_mode(zdsp_upmix* self, std::int32_t mode) {
    self->lfe_mode = mode;
    zdsp_upmix_update_layout(*self);
}

std::int32_t zdsp_upmix_get_lfe_mode(const zdsp_upmix* self) {
    return self->lfe_mode;
}

void zdsp_upmix_set_gain(zdsp_upmix* self, zdsp_upmix_part part, float gain) {
    self->gains[part] = gain;
}

void zdsp_upmix_get_gain(const zdsp_upmix* self, zdsp_upmix_part part, float* gain) {
    *gain = self->gains[part];
}

std::int32_t zdsp_upmix_channel_for_role(const zdsp_upmix* self, std::int32_t role) {
    if (!self->layout_valid || role < 0)
        return -1;
    if (role < k_main_channels)
        return role;
    // Bass roles start at 5 but their channels at 3: in mode 1, role 5 is channel 3 and role 6 has
    // none. Roles 3 and 4 come out negative here and get -1.
    const std::int32_t lfe = role - ZDSP_UPMIX_FIRST_LFE;
    return lfe >= 0 && lfe < self->lfe_mode ? k_main_channels + lfe : -1;
}

std::int32_t zdsp_upmix_get_latency(const zdsp_upmix* self) {
    return zdsp_stft_get_latency(self->stft);
}

void zdsp_upmix_process(zdsp_upmix* self, const float* const* inputs, float* const* outputs,
                        std::int32_t num_frames) {
    zdsp_stft_process(self->stft, inputs, outputs, num_frames);
}
