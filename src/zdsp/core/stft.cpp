/*
 * Collects input until a hop is full, transforms the last FFT size of samples, lets the owner's
 * callback change the spectra, and overlap-adds the results for output. Processing cuts each block
 * into chunks that never cross the end of a hop. The chunk that fills a hop runs the frame first
 * and then already emits the start of its output. One carving function lays out the arrays both
 * for the size query and for init.
 */
#include "zdsp/core/stft.h"

#include "support/Simd.h"
#include "zdsp/core/memory_carver.h"
#include "zdsp/core/rfft.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

struct zdsp_stft {
    template <class T>
    using per_channel = std::array<T*, ZDSP_STFT_MAX_CHANNELS>;

    zdsp_stft_config config;
    zdsp_stft_spectrum_callback callback;
    void* context;
    int active_inputs;
    int active_outputs;
    int block_size;
    int hop;
    /// Samples of the current hop that have been collected, and that have been emitted.
    int fill_position;
    int read_position;
    // Undoes the gain of the overlapping squared windows. At size 1024 and hop 256 four of them
    // sum to 2, so this is 0.5.
    float synthesis_gain;
    float window_norm;

    zdsp_rfft* fft;
    float* window;
    /// The windowed frame on its way into or out of a transform.
    float* frame;
    per_channel<float> staging;
    /// The last FFT size of samples, in a ring that starts with the oldest at `history_start`.
    per_channel<float> history;
    std::array<int, ZDSP_STFT_MAX_CHANNELS> history_start;
    per_channel<zdsp_complex> spectra;
    per_channel<float> overlap_add;
};

namespace {

namespace simd = zelvo::simd;

constexpr int k_default_hop = 256;

bool is_valid(const zdsp_stft_config& config) {
    const auto fits = [](int channels) { return channels >= 0 && channels <= ZDSP_STFT_MAX_CHANNELS; };
    return fits(config.num_inputs) && fits(config.num_outputs) &&
           (config.fft_size == 512 || config.fft_size == 1024 || config.fft_size == 2048);
}

int num_bins(const zdsp_stft_config& config) {
    return config.fft_size / 2 + 1;
}

int num_spectra(const zdsp_stft_config& config) {
    return std::max(config.num_inputs, config.num_outputs);
}

template <class T>
zdsp_stft::per_channel<T> carve_channels(zdsp::memory_carver& carver, int channels, int length) {
    zdsp_stft::per_channel<T> buffers{};
    std::generate_n(buffers.begin(), channels, [&] { return carver.take<T>(length); });
    return buffers;
}

zdsp_stft* carve_stft(zdsp::memory_carver& carver, const zdsp_stft_config& config) {
    auto* self = carver.take<zdsp_stft>();
    // Braced initialisers run in the order written, so measuring and placing carve the same
    // layout. Members not named here become zero, among them the block size and the ring starts.
    const zdsp_stft parts{
        .config = config,
        .fft = zdsp::carve_rfft(carver, config.fft_size),
        .window = carver.take<float>(config.fft_size),
        .frame = carver.take<float>(config.fft_size),
        .staging = carve_channels<float>(carver, config.num_inputs, config.fft_size / 2),
        .history = carve_channels<float>(carver, config.num_inputs, config.fft_size),
        .spectra = carve_channels<zdsp_complex>(carver, num_spectra(config), num_bins(config)),
        .overlap_add = carve_channels<float>(carver, config.num_outputs, config.fft_size),
    };
    if (carver.placing())
        *self = parts;
    return self;
}

void make_window(zdsp_stft& self) {
    const auto size = static_cast<float>(self.config.fft_size);
    float energy = 0.0f;
    for (int k = 0; k < self.config.fft_size; ++k) {
        // Dividing by the size, not by the size less one, makes the squares at k and k + size / 2
        // add up to 1, which the overlap-add relies on.
        self.window[k] = std::sin(static_cast<float>(k) * std::numbers::pi_v<float> / size);
        energy += self.window[k] * self.window[k];
    }
    // The squares sum to about half the size, so this comes to about 1.414.
    self.window_norm = std::sqrt(size / energy);
}

/// Every hop ends with a chunk of this length, which is therefore how early a frame's output can start.
int chunk_length(const zdsp_stft& self) {
    // A block of 480 and a hop of 256 give 32. While the block size is 0, this is the whole hop.
    return std::gcd(self.block_size, self.hop);
}

void analyse(zdsp_stft& self, int channel) {
    const int size = self.config.fft_size;
    float* history = self.history[channel];
    int& start = self.history_start[channel];
    // The hop replaces the oldest samples; after a change of hop it may wrap around.
    const int before_end = std::min(self.hop, size - start);
    std::copy_n(self.staging[channel], before_end, history + start);
    std::copy_n(self.staging[channel] + before_end, self.hop - before_end, history);
    start = (start + self.hop) % size;
    // Unrolls the ring into time order: the samples from the start position on are the oldest and
    // meet the beginning of the window, and those at the front of the array meet the rest.
    zdsp_vec_mul(history + start, self.window, self.frame, size - start);
    zdsp_vec_mul(history, self.window + size - start, self.frame + size - start, start);
    zdsp_rfft_forward(self.fft, self.frame, self.spectra[channel], size);
}

/// Moves the sum on by a hop and adds the new frame, windowed, in one pass.
void synthesise(zdsp_stft& self, int channel) {
    const int size = self.config.fft_size;
    float* sum = self.overlap_add[channel];
    zdsp_rfft_inverse(self.fft, self.spectra[channel], self.frame, size);
    // Locals, which the stores to the sum cannot be taken to change.
    const float* frame = self.frame;
    const float* window = self.window;
    const int hop = self.hop;
    const float gain = self.synthesis_gain;
    const auto windowed = [&](int k) {
        return simd::load(frame + k) * simd::load(window + k) * simd::Float4(gain);
    };
    const auto windowed_one = [&](int k) { return frame[k] * window[k] * gain; };
    const int kept = size - hop;
    // Runs upwards in place: each sum is read a hop ahead of where it is written, so it is used
    // before it is overwritten, even when the hop is shorter than a vector.
    int k = 0;
    for (; k + simd::kLanes <= kept; k += simd::kLanes)
        simd::store(sum + k, simd::load(sum + k + hop) + windowed(k));
    for (; k < kept; ++k)
        sum[k] = sum[k + hop] + windowed_one(k);
    // The last hop of the frame has no earlier output to join, so it replaces the stale end of the
    // sum.
    for (; k + simd::kLanes <= size; k += simd::kLanes)
        simd::store(sum + k, simd::Float4(0.0f) + windowed(k));
    for (; k < size; ++k)
        sum[k] = 0.0f + windowed_one(k);
}

void run_frame(zdsp_stft& self) {
    self.fill_position = self.read_position = 0;
    for (int channel = 0; channel < self.active_inputs; ++channel)
        analyse(self, channel);
    // Runs between all the analyses and all the syntheses, so the callback can mix across
    // channels.
    self.callback(self.context, self.spectra.data(), num_bins(self.config));
    for (int channel = 0; channel < self.active_outputs; ++channel)
        synthesise(self, channel);
}

} // namespace

std::uint32_t zdsp_stft_get_memory_size(const zdsp_stft_config* config) {
    return is_valid(*config) ? zdsp::measure(carve_stft, *config) : 0;
}

zdsp_status zdsp_stft_init(zdsp_stft** handle, const zdsp_stft_config* config,
                           zdsp_stft_spectrum_callback callback, void* context, std::int8_t** running) {
    if (!is_valid(*config))
        return ZDSP_ERR_CHANNELS;
    zdsp_stft* self = zdsp::place(running, carve_stft, *config);
    if (self->fft == nullptr)
        return ZDSP_ERR_CHANNELS;
    self->callback = callback;
    self->context = context;
    self->active_inputs = config->num_inputs;
    self->active_outputs = config->num_outputs;
    // Cannot be refused: 256 divides each valid FFT size and is at most half of it.
    zdsp_stft_set_hop(self, k_default_hop);
    make_window(*self);
    *handle = self;
    return ZDSP_OK;
}

zdsp_status zdsp_stft_set_channels(zdsp_stft* self, int num_inputs, int num_outputs, int /*sample_rate*/,
                                   int block_size) {
    if (block_size < 1 || num_inputs > self->config.num_inputs || num_outputs > self->config.num_outputs)
        return ZDSP_ERR_CHANNELS;
    self->active_inputs = num_inputs;
    self->active_outputs = num_outputs;
    self->block_size = block_size;
    return ZDSP_OK;
}

void zdsp_stft_set_output_channels(zdsp_stft* self, int num_outputs) {
    if (num_outputs > self->config.num_outputs)
        return;
    // Going from 2 to 4 outputs clears channels 2 and 3, while 0 and 1 keep their tails.
    for (int channel = std::max(self->active_outputs, 0); channel < num_outputs; ++channel)
        std::fill_n(self->overlap_add[channel], self->config.fft_size, 0.0f);
    self->active_outputs = num_outputs;
}

int zdsp_stft_set_hop(zdsp_stft* self, int hop) {
    const int size = self->config.fft_size;
    // Half the size is also the length of the staging buffers, so a longer hop would overrun them.
    if (hop < 1 || hop > size / 2 || size % hop != 0)
        return 1;
    self->hop = hop;
    // The old fill position could lie beyond a shorter hop and make the next chunk's length
    // negative. Samples already staged are dropped.
    self->fill_position = self->read_position = 0;
    // The squares of the overlapping windows sum to half their number.
    self->synthesis_gain = 2.0f * static_cast<float>(hop) / static_cast<float>(size);
    return 0;
}

void zdsp_stft_reset(zdsp_stft* self) {
    const zdsp_stft_config& config = self->config;
    self->fill_position = self->read_position = 0;
    for (int channel = 0; channel < config.num_inputs; ++channel) {
        std::fill_n(self->history[channel], config.fft_size, 0.0f);
        self->history_start[channel] = 0;
    }
    for (int channel = 0; channel < config.num_outputs; ++channel) {
        // Analysis does not refill a slot beyond the active inputs, so an old spectrum would stay
        // there for the callback to find.
        std::fill_n(self->spectra[channel], num_bins(config), zdsp_complex{});
        std::fill_n(self->overlap_add[channel], config.fft_size, 0.0f);
    }
}

void zdsp_stft_process(zdsp_stft* self, const float* const* inputs, float* const* outputs, int num_frames) {
    const int longest_chunk = chunk_length(*self);
    for (int done = 0; done < num_frames;) {
        // With a block of 480 and a hop of 256, chunks are 32 long and every eighth completes a
        // hop.
        const int chunk = std::min({longest_chunk, num_frames - done, self->hop - self->fill_position});
        // Staging all the inputs of a chunk before any output is written is what allows working in
        // place.
        for (int channel = 0; channel < self->active_inputs; ++channel)
            std::copy_n(inputs[channel] + done, chunk, self->staging[channel] + self->fill_position);
        self->fill_position += chunk;
        if (self->fill_position == self->hop)
            run_frame(*self);
        for (int channel = 0; channel < self->active_outputs; ++channel)
            std::copy_n(self->overlap_add[channel] + self->read_position, chunk, outputs[channel] + done);
        self->read_position += chunk;
        done += chunk;
    }
}

zdsp_status zdsp_stft_close(zdsp_stft* self) {
    return zdsp_rfft_close(self->fft);
}

int zdsp_stft_get_output_capacity(const zdsp_stft* self) {
    return self->config.num_outputs;
}

int zdsp_stft_get_latency(const zdsp_stft* self) {
    // A frame's first output leaves with the chunk that completed it. At size 1024, block 480 and
    // hop 256 that is 1024 - 32 = 992 samples.
    return self->config.fft_size - (self->block_size > 0 ? chunk_length(*self) : 0);
}

int zdsp_stft_get_num_bins(const zdsp_stft* self) {
    return num_bins(self->config);
}

int zdsp_stft_get_hop(const zdsp_stft* self) {
    return self->hop;
}

float zdsp_stft_get_window_norm(const zdsp_stft* self) {
    return self->window_norm;
}
