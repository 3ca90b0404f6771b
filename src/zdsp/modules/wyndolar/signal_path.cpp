/*
 * Splits a stereo block into parts, treats them separately and sums them back into the same
 * buffer. The upmix writes into the object's own part buffers, which frees the caller's buffer to
 * become the output. Center and bass are written there first; the filter matrix then adds the
 * direct pair and delays what was already there to match.
 */
#include "zdsp/modules/wyndolar/signal_path.h"

#include "support/GainRamp.h"
#include "zdsp/core/module.h"
#include "zdsp/core/vector_math.h"

namespace zdsp::wyndolar {
namespace {

constexpr zdsp_upmix_config k_upmix_config{
    .num_inputs = 2, .output_capacity = ZDSP_UPMIX_MAX_OUTPUTS, .fft_size = 1024, .history_length = 1};

} // namespace

signal_path::signal_path(memory_carver& carver)
    : upmix(carve_upmix(carver, k_upmix_config)), equalizers{{{carver, 2}, {carver, 1}, {carver, 1}}},
      mimo(carver) {
    for (float*& buffer : parts_)
        buffer = carver.take<float>(k_builtin_static_parameters.max_frames);
    // One mixed bass channel, until the owner chooses another mode.
    if (upmix != nullptr)
        zdsp_upmix_set_lfe_mode(upmix, 1);
}

void signal_path::prepare(std::int32_t sample_rate, std::int32_t block_size) {
    zdsp_upmix_prepare(upmix, sample_rate, block_size);
    mimo.prepare(sample_rate);
    for (equalizer& filters : equalizers)
        filters.prepare(sample_rate);
}

void signal_path::reset() {
    zdsp_upmix_reset(upmix);
    mimo.reset();
    for (equalizer& filters : equalizers)
        filters.reset();
}

void signal_path::close() {
    mimo.close();
    if (upmix != nullptr)
        zdsp_upmix_close(upmix);
}

float* signal_path::part(zdsp_upmix_role role) const {
    const std::int32_t channel = zdsp_upmix_channel_for_role(upmix, role);
    return channel >= 0 ? parts_[channel] : nullptr;
}

std::int32_t signal_path::latency() const {
    // The center exists in every valid layout; without it process returns early and delays
    // nothing.
    return part(ZDSP_UPMIX_CENTER) != nullptr ? zdsp_upmix_get_latency(upmix) + mimo.delay() : 0;
}

void signal_path::process(const zdsp_io_buffer& io) {
    zdsp_sumdiff_process(&balance, io.channels, io.channels, io.num_frames);
    zdsp_upmix_process(upmix, io.channels, parts_.data(), io.num_frames);
    if (part(ZDSP_UPMIX_CENTER) == nullptr)
        return;
    std::array direct{part(ZDSP_UPMIX_LEFT), part(ZDSP_UPMIX_RIGHT)};
    equalizers[k_front].process(direct.data(), io.num_frames);
    render_center_and_bass(io);
    mimo.process(make_io_buffer(direct.data(), 2, io.num_frames), io);
}

void signal_path::render_center_and_bass(const zdsp_io_buffer& io) {
    const float* first_bass = part(ZDSP_UPMIX_FIRST_LFE);
    const float* second_bass = part(ZDSP_UPMIX_SECOND_LFE);
    // A single bass channel feeds both sides; with none, both entries are null and the mix is
    // skipped.
    const std::array bass{first_bass, second_bass != nullptr ? second_bass : first_bass};
    for (int side = 0; side < 2; ++side) {
        float* output = io.channels[side];
        // This overwrites the input, which the upmix has consumed by now.
        zdsp_vec_scale(part(ZDSP_UPMIX_CENTER), center_gains[side], output, io.num_frames);
        equalizers[k_center_left + side].process(&output, io.num_frames);
        // Added after the equalizer, so the center's filters leave the bass alone.
        if (bass[side] != nullptr)
            zelvo::GainRamp{.start = lfe_gains[side]}.mix(bass[side], output, io.num_frames);
    }
}

} // namespace zdsp::wyndolar
