/*
 * Filters blocks of audio in the frequency domain: each output is the sum, over the inputs, of
 * recent input spectra times the spectra of filter partitions. Processing collects samples into
 * one frame per input and hands out the output blocks computed at the previous block boundary;
 * once a block is full, its spectra are taken, multiplied, summed and turned back into samples. A
 * load writes transformed taps into the slot that is not playing, and the next boundary switches
 * slots. Loading and synthesis share one scratch frame, so they must not run at the same time.
 */
#include "zdsp/core/mimo_convolver.h"

#include "zdsp/core/rfft.h"
#include "zdsp/core/vector_math.h"
#include "zdsp/fft/spectrum_accumulator.h"

#include <algorithm>
#include <array>

namespace {

/// Arrays of one length, back to back. The first starts on a vector boundary, where loads are cheapest.
class float_rows {
public:
    float_rows() = default;
    float_rows(zdsp::memory_carver& carver, std::int64_t num_rows, std::int32_t length)
        : length_(length), num_rows_(static_cast<std::ptrdiff_t>(num_rows)) {
        constexpr std::size_t k_vector_floats = 4;
        // The four extra floats leave room for the shift below, which is at most three.
        first_ = carver.take<float>(num_rows * length + std::int64_t{k_vector_floats});
        // Counts the floats up to the next multiple of 16 bytes: an address 4 bytes past a
        // boundary gives 3, an aligned one gives 0.
        first_ += -reinterpret_cast<std::uintptr_t>(first_) / sizeof(float) % k_vector_floats;
    }

    float* operator[](int row) const { return first_ + row * length_; }
    void clear() const { std::fill_n(first_, num_rows_ * length_, 0.0f); }

private:
    float* first_ = nullptr;
    std::ptrdiff_t length_ = 0;
    std::ptrdiff_t num_rows_ = 0;
};

struct filter_slot {
    /// The partitions of a path are consecutive, the last one first.
    float_rows spectra;
    // Also the length of the history ring while this slot is active.
    int num_partitions = 0;
    int num_inputs = 0;
    int num_outputs = 0;
};

} // namespace

struct zdsp_mimo_convolver {
    int block_size;
    int max_inputs;
    int max_outputs;
    int max_partitions;
    zdsp_rfft* fft;

    // One slot plays while the other takes a load, so loading does not touch spectra that are
    // still being multiplied.
    std::array<filter_slot, 2> slots;
    /// For each input, a ring with the spectra of its latest blocks.
    float_rows history;
    float_rows accumulators;
    /// An FFT frame for each input: the block being collected, then zeros.
    float_rows input_frames;
    float_rows output_blocks;
    float_rows overlaps;
    float* scratch_frame;

    // Channel counts of the latest process call. The block step uses them again, so a block
    // follows the call that completes it.
    int call_inputs = 0;
    int call_outputs = 0;
    int input_position = 0;
    /// Between blocks, where the next spectrum goes; that is also where the oldest one lies.
    int ring_index = 0;
    int active_slot = 0;
    bool loaded = false;
    // Set by a load and taken back at the boundary that switches slots. A second load before then
    // overwrites the same waiting slot, so the last one wins.
    bool pending = false;

    int inputs_in_use() const { return std::min(slots[active_slot].num_inputs, call_inputs); }
    int outputs_in_use() const { return std::min(slots[active_slot].num_outputs, call_outputs); }
    // The strides are the capacities, not the loaded sizes, so a path keeps its place whatever the
    // matrix. With 2 inputs and 4 partitions at most, input 1 to output 2 starts at (1 + 2 * 2) *
    // 4 = 20.
    int first_partition(int input, int output) const {
        return (input + max_inputs * output) * max_partitions;
    }
};

namespace {

void transform_path(zdsp_mimo_convolver& self, const filter_slot& slot, int first_partition,
                    const float* taps, int length) {
    const int block = self.block_size;
    for (int q = 0; q < slot.num_partitions; ++q) {
        const int start = q * block;
        const int count = std::clamp(length - start, 0, block);
        // The taps fill at most the first half of the frame. The zeros behind them give the
        // product with an equally padded input block room for its tail; without them the circular
        // convolution would wrap it onto the start.
        std::fill_n(std::copy_n(taps + start, count, self.scratch_frame), 2 * block - count, 0.0f);
        // Reversed order lets the sum walk forward through partitions and history together, from
        // the last partition and the oldest block.
        zdsp::fft_r2c_planar(slot.spectra[first_partition + slot.num_partitions - 1 - q], self.scratch_frame,
                             self.fft->plan);
    }
}

// Writes only the first half of each frame, so the zeros in the second half stay. Inputs that the
// call does not supply are collected as silence.
void collect(zdsp_mimo_convolver& self, float* const* inputs, int offset, int count) {
    for (int input = 0; input < self.max_inputs; ++input) {
        float* destination = self.input_frames[input] + self.input_position;
        if (input < self.call_inputs)
            std::copy_n(inputs[input] + offset, count, destination);
        else
            std::fill_n(destination, count, 0.0f);
    }
}

void emit(const zdsp_mimo_convolver& self, float* const* outputs, int offset, int count,
          zdsp_mimo_mode mode) {
    for (int output = 0; output < std::min(self.max_outputs, self.call_outputs); ++output) {
        // The same position that input is being collected at, but in the block finished earlier;
        // this is where the latency of one block comes from.
        const float* source = self.output_blocks[output] + self.input_position;
        float* destination = outputs[output] + offset;
        if (mode == ZDSP_MIMO_REPLACE)
            std::copy_n(source, count, destination);
        else if (mode == ZDSP_MIMO_ADD)
            zdsp_vec_add(destination, source, destination, count);
    }
}

/// An output that the matrix does not cover plays its overlap out and falls silent.
void synthesise(zdsp_mimo_convolver& self, int output) {
    const int block = self.block_size;
    if (output < self.outputs_in_use())
        zdsp::fft_c2r_planar(self.scratch_frame, self.accumulators[output], self.fft->plan);
    else
        std::fill_n(self.scratch_frame, 2 * block, 0.0f);
    // The first half of the frame is completed by the tail of the previous block. Only then may
    // the second half replace that tail.
    zdsp_vec_add(self.scratch_frame, self.overlaps[output], self.output_blocks[output], block);
    std::copy_n(self.scratch_frame + block, block, self.overlaps[output]);
}

} // namespace

zdsp_mimo_convolver* zdsp::carve_mimo_convolver(memory_carver& carver, std::int32_t fft_size,
                                                std::int32_t max_inputs, std::int32_t max_outputs,
                                                std::int32_t max_partitions) {
    const int spectrum_size = planar_spectrum_size(fft_size);
    const auto carve_slot = [&] {
        return filter_slot{{carver, count_of({max_inputs, max_outputs, max_partitions}), spectrum_size}};
    };
    auto* self = carver.take<zdsp_mimo_convolver>();
    // Gathered in a local first, since nothing may be written through self until the check below
    // has passed. Braced initialisers run in order, so the arrays are carved in the same order
    // each time.
    const zdsp_mimo_convolver parts{
        .block_size = fft_size / 2,
        .max_inputs = max_inputs,
        .max_outputs = max_outputs,
        .max_partitions = max_partitions,
        .fft = carve_rfft(carver, fft_size),
        .slots = {carve_slot(), carve_slot()},
        .history = {carver, count_of({max_inputs, max_partitions}), spectrum_size},
        .accumulators = {carver, max_outputs, spectrum_size},
        .input_frames = {carver, max_inputs, fft_size},
        .output_blocks = {carver, max_outputs, fft_size / 2},
        .overlaps = {carver, max_outputs, fft_size / 2},
        .scratch_frame = carver.take<float>(fft_size),
    };
    if (parts.fft == nullptr)
        return nullptr;
    *self = parts;
    return self;
}

bool zdsp::start_mimo_filter(zdsp_mimo_convolver* convolver, zdsp_mimo_filter_set* set,
                             std::int32_t sample_rate) {
    std::int32_t length = 0;
    const zdsp_mimo_matrix matrix = zdsp_mimo_filter_set_get_matrix(set, sample_rate, &length);
    if (matrix == nullptr)
        return false;
    // The taps are transformed during this call, so the matrix, which lives in the set's own
    // arrays, need not outlast it.
    zdsp_mimo_convolver_load(convolver, matrix, set->num_inputs, set->num_outputs, length);
    zdsp_mimo_convolver_reset(convolver);
    return true;
}

std::uint32_t zdsp_mimo_convolver_get_memory_size(std::int32_t fft_size, std::int32_t max_inputs,
                                                  std::int32_t max_outputs, std::int32_t max_partitions) {
    return zdsp::measure(zdsp::carve_mimo_convolver, fft_size, max_inputs, max_outputs, max_partitions);
}

zdsp_status zdsp_mimo_convolver_init(zdsp_mimo_convolver** handle, std::int32_t fft_size,
                                     std::int32_t max_inputs, std::int32_t max_outputs,
                                     std::int32_t max_partitions, std::int8_t** running) {
    *handle =
        zdsp::place(running, zdsp::carve_mimo_convolver, fft_size, max_inputs, max_outputs, max_partitions);
    return *handle != nullptr ? ZDSP_OK : ZDSP_ERR_CHANNELS;
}

void zdsp_mimo_convolver_close(zdsp_mimo_convolver* self) {
    zdsp_rfft_close(self->fft);
}

void zdsp_mimo_convolver_load(zdsp_mimo_convolver* self, zdsp_mimo_matrix rows, std::int32_t num_rows,
                              std::int32_t num_columns, std::int32_t length, std::int32_t /*reserved*/) {
    // The first load goes to slot 1, as slot 0 is active from the start.
    filter_slot& slot = self->slots[1 - self->active_slot];
    slot.num_inputs = std::min(self->max_inputs, num_rows);
    slot.num_outputs = std::min(self->max_outputs, num_columns);
    // Rounds up to whole blocks: with blocks of 256, 1000 taps take 999 / 256 + 1 = 4 partitions,
    // and so do 1024, but 1025 take 5.
    slot.num_partitions = std::min((length - 1) / self->block_size + 1, self->max_partitions);
    for (int input = 0; input < slot.num_inputs; ++input)
        for (int output = 0; output < slot.num_outputs; ++output)
            transform_path(*self, slot, self->first_partition(input, output), rows[input][output], length);
    self->pending = self->loaded = true;
}

void zdsp_mimo_convolver_clear_filter(zdsp_mimo_convolver* self) {
    self->loaded = false;
}

void zdsp_mimo_convolver_reset(zdsp_mimo_convolver* self) {
    // The ring index can stay as it is, because a ring of zeros reads the same from every
    // position.
    self->history.clear();
    self->output_blocks.clear();
    self->overlaps.clear();
}

std::int32_t zdsp_mimo_convolver_get_latency(const zdsp_mimo_convolver* self) {
    return self->block_size;
}

void zdsp_mimo_convolver_process(zdsp_mimo_convolver* self, float* const* inputs, std::int32_t num_frames,
                                 std::int32_t num_inputs, float* const* outputs, std::int32_t num_outputs,
                                 zdsp_mimo_mode mode) {
    if (!self->loaded)
        return;
    self->call_inputs = num_inputs;
    self->call_outputs = num_outputs != 0 ? num_outputs : num_inputs;
    for (int done = 0; done < num_frames;) {
        // Stops at the block boundary. With blocks of 256 and 200 samples already collected, a
        // call of 300 frames runs as 56 and then 244.
        const int count = std::min(num_frames - done, self->block_size - self->input_position);
        // Collecting comes before emitting because the outputs may be the input buffers, which
        // emitting overwrites.
        collect(*self, inputs, done, count);
        emit(*self, outputs != nullptr ? outputs : inputs, done, count, mode);
        done += count;
        self->input_position = (self->input_position + count) % self->block_size;
        if (self->input_position == 0)
            zdsp_mimo_convolver_process_block(self);
    }
}

void zdsp_mimo_convolver_process_block(zdsp_mimo_convolver* self) {
    // The ring is as long as the active filter's partition count, so old positions mean nothing to
    // the new filter. The overlaps are kept, and the old filter's last tail still sounds in the
    // next block.
    if (std::exchange(self->pending, false)) {
        self->active_slot = 1 - self->active_slot;
        self->history.clear();
        self->ring_index = 0;
    }
    for (int input = 0; input < self->inputs_in_use(); ++input)
        zdsp::fft_r2c_planar(self->history[input * self->max_partitions + self->ring_index],
                             self->input_frames[input], self->fft->plan);
    // Stepping before the sum leaves the index on the oldest spectrum, where the sum has to begin.
    if (++self->ring_index >= self->slots[self->active_slot].num_partitions)
        self->ring_index = 0;
    zdsp_mimo_convolver_accumulate(self);
    for (int output = 0; output < self->max_outputs; ++output)
        synthesise(*self, output);
}

void zdsp_mimo_convolver_accumulate(zdsp_mimo_convolver* self) {
    const filter_slot& slot = self->slots[self->active_slot];
    for (int output = 0; output < self->outputs_in_use(); ++output) {
        zdsp::spectrum_accumulator sum(self->accumulators[output], 2 * self->block_size);
        for (int input = 0; input < self->inputs_in_use(); ++input) {
            const int path = self->first_partition(input, output);
            // With 3 partitions and the newest spectrum at 0, the index is 1: the blocks run 1, 2,
            // 0 while the partitions run from the last to the first, so the newest block meets the
            // first taps.
            for (int j = 0, block = self->ring_index; j < slot.num_partitions; ++j) {
                sum.add_product(slot.spectra[path + j], self->history[input * self->max_partitions + block]);
                block = block + 1 < slot.num_partitions ? block + 1 : 0;
            }
        }
        sum.finish();
    }
}
