/*
 * Splits channels into a low-rate band and, in a complementary bank, a full-rate remainder, and
 * rebuilds the signal from them. The same carve functions run both to count the memory and to
 * place it, and they write only while placing. Installing stages checks them all, copies them,
 * derives the scaled taps, the total factor and the latency, and ends with a reset, which builds
 * the filter states that the audio calls run. Channels have their own histories and rings but
 * share the bank's scratch blocks, so one channel is finished before the next begins.
 */
#include "zdsp/core/multirate.h"

#include "zdsp/core/delay.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <bit>
#include <span>

namespace zdsp::multirate {

/// One channel's filters are indexed by stage; a chain that the bank does not need is null.
struct analysis_channel {
    zdsp_polyphase_state* decimators;
    /// These restore the low band to the full rate, to subtract it from the aligned input.
    zdsp_polyphase_state* interpolators;
    // Holds the input back by the bank's latency, so that it lines up with the restored low band.
    // Null unless the bank is complementary.
    zdsp_delay* input_ring;
};

struct synthesis_channel {
    zdsp_polyphase_state* interpolators;
    // Holds the high band back by the extra delay; null unless the bank is complementary.
    zdsp_delay* high_band_ring;
};

} // namespace zdsp::multirate

using zdsp::multirate::analysis_channel;
using zdsp::multirate::synthesis_channel;

struct zdsp_multirate_bank {
    zdsp_multirate_config config;
    // The bank's own copies, in the order of decimation. Their coefficient pointers still lead to
    // the caller's arrays.
    zdsp_multirate_stage* stages;
    /// Each stage's coefficients times its factor, `max_taps` apart.
    float* interpolation_taps;
    std::span<analysis_channel> analysis;
    std::span<synthesis_channel> synthesis;
    /// A block each; the filters work on the first in place.
    float* resampled;
    // Null unless the bank is complementary, as only the rings write to it.
    float* delayed;
    std::int32_t total_factor;
    // Of the filters alone, down and up; the getter adds the extra delay.
    std::int32_t latency;
    std::int32_t extra_delay;
};

namespace {

/// A ring holds a block besides its longest delay.
std::int32_t ring_capacity(const zdsp_multirate_config& config, std::int32_t longest_delay) {
    // Rounding up to a power of two leaves slack, which the limits on the delays hand out: a block
    // of 256 and a delay of 60 make 316, so the ring holds 512 and can delay by 256.
    return static_cast<std::int32_t>(
        std::bit_ceil(static_cast<std::uint32_t>(config.block_size + longest_delay)));
}

std::int32_t input_ring_capacity(const zdsp_multirate_config& config) {
    // An estimate from the tap limit, made before the stages are known: 32 taps and 2 stages give
    // (32 - 2) * 2 = 60 samples. The latency of the real stages is checked against the resulting
    // ring when they are installed.
    return ring_capacity(config, (config.max_taps / 2 * 2 - 2) * config.num_stages);
}

std::int32_t high_band_ring_capacity(const zdsp_multirate_config& config) {
    return ring_capacity(config, config.max_extra_delay);
}

zdsp_polyphase_state* carve_chain(zdsp::memory_carver& carver, const zdsp_multirate_config& config) {
    auto* chain = carver.take<zdsp_polyphase_state>(config.num_stages);
    for (int s = 0; s < config.num_stages; ++s) {
        // The filters keep up to `max_taps - 1` old samples in front of the new block: 256 frames
        // and 32 taps take 287 floats. An interpolator needs fewer, as its taps are shared out
        // among its phases.
        auto* history = carver.take<float>(config.block_size + config.max_taps - 1);
        if (carver.placing())
            chain[s].history = history;
    }
    return chain;
}

analysis_channel carve_analysis(zdsp::memory_carver& carver, const zdsp_multirate_config& config) {
    if (!config.complementary)
        return {carve_chain(carver, config)};
    // A braced list is evaluated from left to right, which fixes the layout: decimators,
    // interpolators, ring.
    return {carve_chain(carver, config), carve_chain(carver, config),
            zdsp::carve_delay(carver, input_ring_capacity(config))};
}

synthesis_channel carve_synthesis(zdsp::memory_carver& carver, const zdsp_multirate_config& config) {
    if (!config.complementary)
        return {carve_chain(carver, config)};
    return {carve_chain(carver, config), zdsp::carve_delay(carver, high_band_ring_capacity(config))};
}

template <class Channel>
std::span<Channel> carve_channels(zdsp::memory_carver& carver, const zdsp_multirate_config& config, int count,
                                  Channel (*carve_channel)(zdsp::memory_carver&,
                                                           const zdsp_multirate_config&)) {
    auto* channels = carver.take<Channel>(count);
    for (int c = 0; c < count; ++c) {
        // Called in both passes, as the channel's own chains and rings must be counted too; only
        // the store below waits for real memory.
        const Channel channel = carve_channel(carver, config);
        if (carver.placing())
            channels[c] = channel;
    }
    return carver.placing() ? std::span(channels, count) : std::span<Channel>();
}

// Covers the conditions that the polyphase init functions test, which is why the resets can ignore
// their results. The tap limit also keeps a stage within its history and its row of scaled taps.
bool fits(const zdsp_multirate_stage& stage, const zdsp_multirate_config& config) {
    return stage.factor >= 1 && stage.num_taps >= 1 && stage.num_taps <= config.max_taps &&
           stage.num_taps % stage.factor == 0 && config.block_size % stage.factor == 0;
}

float* interpolation_taps(const zdsp_multirate_bank& bank, int stage) {
    return bank.interpolation_taps + stage * bank.config.max_taps;
}

// Init overwrites the whole state, so the carved history pointer is passed back in; it also zeroes
// that history.
void reset_decimators(const zdsp_multirate_bank& bank, zdsp_polyphase_state* chain) {
    for (int s = 0; s < bank.config.num_stages; ++s)
        zdsp_polyphase_decimator_init(&chain[s], bank.stages[s].num_taps, bank.stages[s].factor,
                                      bank.stages[s].coefficients, chain[s].history, bank.config.block_size);
}

void reset_interpolators(const zdsp_multirate_bank& bank, zdsp_polyphase_state* chain) {
    for (int s = 0; s < bank.config.num_stages; ++s)
        zdsp_polyphase_interpolator_init(&chain[s], bank.stages[s].factor, bank.stages[s].num_taps,
                                         interpolation_taps(bank, s), chain[s].history,
                                         bank.config.block_size);
}

/// Returns the low band, which lies in the bank's scratch.
const float* decimate(zdsp_multirate_bank& bank, zdsp_polyphase_state* chain, const float* signal,
                      int count) {
    // Working in place is possible because a filter copies its input into its history before it
    // writes any output. With factors 2 and 3, 240 frames shrink to 120 and then to 40.
    for (int s = 0; s < bank.config.num_stages; ++s) {
        zdsp_polyphase_decimate(&chain[s], signal, bank.resampled, count);
        signal = bank.resampled;
        count /= chain[s].factor;
    }
    return signal;
}

/// Returns the full-rate signal, which lies in the bank's scratch.
const float* interpolate(zdsp_multirate_bank& bank, zdsp_polyphase_state* chain, const float* signal,
                         int count) {
    // Undoes the stages in reverse, so the count grows back, with factors 2 and 3, from 40 to 120
    // to 240. The last result must fit in a block.
    for (int s = bank.config.num_stages - 1; s >= 0; --s) {
        zdsp_polyphase_interpolate(&chain[s], signal, bank.resampled, count);
        signal = bank.resampled;
        count *= chain[s].factor;
    }
    return signal;
}

/// Unlike a plain delay, a ring records at a delay of 0 too, ready for a longer one.
void pass_through(zdsp_delay* ring, std::int32_t delay, const float* input, float* output, int count) {
    // The write comes first, so that a delay of 0 can return this same block.
    zdsp_delay_set_delay(ring, delay);
    zdsp_delay_write(ring, input, count);
    zdsp_delay_read(ring, output, count);
}

void synthesize(zdsp_multirate_bank& bank, const float* const* low_bands, const float* const* high_bands,
                const float* high_band_gains, int num_low_frames, float* const* outputs, int num_channels) {
    const int num_frames = num_low_frames * bank.total_factor;
    for (int c = 0; c < std::min(num_channels, bank.config.num_interpolator_channels); ++c) {
        const synthesis_channel& channel = bank.synthesis[c];
        const float* low_band = interpolate(bank, channel.interpolators, low_bands[c], num_low_frames);
        // The high bands are not touched on this path, so their array may be null.
        if (!bank.config.complementary) {
            zdsp_vec_copy(low_band, outputs[c], num_frames);
            continue;
        }
        pass_through(channel.high_band_ring, bank.extra_delay, high_bands[c], bank.delayed, num_frames);
        // The gains apply after the delay, so they line up with the output frames and not with the
        // high band as it arrives.
        if (high_band_gains != nullptr)
            zdsp_vec_mul(bank.delayed, high_band_gains, bank.delayed, num_frames);
        zdsp_vec_add(low_band, bank.delayed, outputs[c], num_frames);
    }
}

} // namespace

zdsp_multirate_bank* zdsp::carve_multirate(memory_carver& carver, const zdsp_multirate_config& config) {
    auto* bank = carver.take<zdsp_multirate_bank>();
    // The fields not named here start at zero, so the total factor is 0, and no audio can be
    // processed, until stages are installed.
    const zdsp_multirate_bank parts{
        .config = config,
        .stages = carver.take<zdsp_multirate_stage>(config.num_stages),
        .interpolation_taps = carver.take<float>(config.num_stages * config.max_taps),
        .analysis = carve_channels(carver, config, config.num_decimator_channels, carve_analysis),
        .synthesis = carve_channels(carver, config, config.num_interpolator_channels, carve_synthesis),
        .resampled = carver.take<float>(config.block_size),
        .delayed = config.complementary ? carver.take<float>(config.block_size) : nullptr};
    if (carver.placing())
        *bank = parts;
    return bank;
}

std::uint32_t zdsp_multirate_get_memory_size(const zdsp_multirate_config* config) {
    return zdsp::measure(zdsp::carve_multirate, *config);
}

void zdsp_multirate_init(zdsp_multirate_bank** handle, const zdsp_multirate_config* config,
                         std::int8_t** running) {
    *handle = zdsp::place(running, zdsp::carve_multirate, *config);
}

std::int32_t zdsp_multirate_set_stages(zdsp_multirate_bank* bank, const zdsp_multirate_stage* const* stages) {
    const zdsp_multirate_config& config = bank->config;
    std::int32_t total_factor = 1;
    std::int32_t latency = 0;
    // All stages are checked before the bank is changed, so a mismatch leaves the old ones
    // working.
    for (const zdsp_multirate_stage* stage : std::span(stages, config.num_stages)) {
        if (!fits(*stage, config))
            return zdsp::k_multirate_mismatch;
        // A stage delays once on the way down and once on the way up, at its own input rate.
        // Delays of 10 and 12 with factors 2 and 3 give 2 * 10 * 1 + 2 * 12 * 2 = 68 full-rate
        // samples.
        latency += 2 * stage->delay * total_factor;
        total_factor *= stage->factor;
    }
    // The ring must hold a whole block besides the latency. Other banks have no input ring and so
    // no such limit.
    if (config.complementary && latency > input_ring_capacity(config) - config.block_size)
        return zdsp::k_multirate_mismatch;

    for (int s = 0; s < config.num_stages; ++s) {
        const zdsp_multirate_stage& stage = bank->stages[s] = *stages[s];
        // Each phase of an interpolator uses only one in `factor` of the taps, so they are scaled
        // up by the factor to keep the level.
        zdsp_vec_scale(stage.coefficients, static_cast<float>(stage.factor), interpolation_taps(*bank, s),
                       stage.num_taps);
    }
    bank->total_factor = total_factor;
    bank->latency = latency;
    // Must come last, as it builds the filter states from the stages and scaled taps stored above.
    zdsp_multirate_reset(bank);
    return 0;
}

void zdsp_multirate_reset(zdsp_multirate_bank* bank) {
    for (const analysis_channel& channel : bank->analysis) {
        reset_decimators(*bank, channel.decimators);
        if (bank->config.complementary) {
            reset_interpolators(*bank, channel.interpolators);
            zdsp_delay_clear(channel.input_ring);
        }
    }
    for (const synthesis_channel& channel : bank->synthesis) {
        reset_interpolators(*bank, channel.interpolators);
        if (bank->config.complementary)
            zdsp_delay_clear(channel.high_band_ring);
    }
}

void zdsp_multirate_set_extra_delay(zdsp_multirate_bank* bank, std::int32_t samples) {
    const zdsp_multirate_config& config = bank->config;
    // Only a complementary bank has a ring to limit the delay. In other banks the value delays
    // nothing here and just counts towards the reported latency.
    if (config.complementary)
        samples = std::min(samples, high_band_ring_capacity(config) - config.block_size);
    bank->extra_delay = std::max(samples, 0);
}

std::int32_t zdsp_multirate_get_latency(const zdsp_multirate_bank* bank) {
    return bank->latency + bank->extra_delay;
}

std::int32_t zdsp_multirate_get_total_factor(const zdsp_multirate_bank* bank) {
    return bank->total_factor;
}

// Points at the bank's copy, whose contents change when new stages are installed.
const zdsp_multirate_stage* zdsp_multirate_first_stage(const zdsp_multirate_bank* bank) {
    return bank->stages;
}

void zdsp_multirate_analyze(zdsp_multirate_bank* bank, const float* const* inputs, std::int32_t num_frames,
                            float* const* low_bands, float* const* high_bands) {
    zdsp_multirate_analyze_channels(bank, inputs, num_frames, low_bands, high_bands,
                                    bank->config.num_decimator_channels);
}

void zdsp_multirate_analyze_channels(zdsp_multirate_bank* bank, const float* const* inputs,
                                     std::int32_t num_frames, float* const* low_bands,
                                     float* const* high_bands, std::int32_t num_channels) {
    // `num_frames` should be a multiple of the total factor: 240 frames at a factor of 6 give 40
    // low frames.
    const int num_low_frames = num_frames / bank->total_factor;
    for (int c = 0; c < std::min(num_channels, bank->config.num_decimator_channels); ++c) {
        const analysis_channel& channel = bank->analysis[c];
        if (bank->config.complementary)
            pass_through(channel.input_ring, bank->latency, inputs[c], bank->delayed, num_frames);
        // The low band must leave the scratch here, since the interpolation below overwrites it.
        zdsp_vec_copy(decimate(*bank, channel.decimators, inputs[c], num_frames), low_bands[c],
                      num_low_frames);
        if (bank->config.complementary) {
            // Starts from the same low band that synthesis will get if nobody alters it. Synthesis
            // then adds back just what is subtracted here, leaving the delayed input.
            const float* restored = interpolate(*bank, channel.interpolators, low_bands[c], num_low_frames);
            zdsp_vec_sub(bank->delayed, restored, high_bands[c], num_frames);
        }
    }
}

void zdsp_multirate_synthesize(zdsp_multirate_bank* bank, const float* const* low_bands,
                               const float* const* high_bands, std::int32_t num_low_frames,
                               float* const* outputs) {
    zdsp_multirate_synthesize_weighted(bank, low_bands, high_bands, nullptr, num_low_frames, outputs);
}

void zdsp_multirate_synthesize_channels(zdsp_multirate_bank* bank, const float* const* low_bands,
                                        const float* const* high_bands, std::int32_t num_low_frames,
                                        float* const* outputs, std::int32_t num_channels) {
    synthesize(*bank, low_bands, high_bands, nullptr, num_low_frames, outputs, num_channels);
}

void zdsp_multirate_synthesize_weighted(zdsp_multirate_bank* bank, const float* const* low_bands,
                                        const float* const* high_bands, const float* high_band_gains,
                                        std::int32_t num_low_frames, float* const* outputs) {
    // Null gains, as the plain forms pass, leave the high band at its own level.
    synthesize(*bank, low_bands, high_bands, high_band_gains, num_low_frames, outputs,
               bank->config.num_interpolator_channels);
}
