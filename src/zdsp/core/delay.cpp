/*
 * Implements the delay line as two positions that chase each other round one buffer.
 * `zdsp_delay_set_delay` places the read position behind the write position, and processing moves
 * both by equal steps, so their distance lasts until it is set again. Each call is cut into pieces
 * that end where a position reaches the end of the buffer, so the inner copies need no wrapping.
 */
#include "zdsp/core/delay.h"

#include "support/Simd.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>

using namespace zelvo::simd;

namespace {

/// Moves a position on by at most the distance to the end of the buffer.
void advance(std::int32_t& position, std::int32_t count, std::int32_t capacity) {
    position += count;
    // Equality is enough, because a piece ends at the buffer's end at the latest.
    if (position == capacity)
        position = 0;
}

/// Takes each sample from `oldest` before storing its successor at `newest`; neither wraps. A store lands
/// `lead` samples after the load that it must follow, so a step may move fewer samples than that at once.
void exchange(const float* oldest, float* newest, const float* input, float* output, std::int32_t count) {
    const std::ptrdiff_t lead = newest - oldest;
    // With the store at or behind the load, each step has read its samples before they are
    // overwritten. With it ahead, a step must not load what it has yet to store: at four lanes and
    // a lead of 5, the steps of eight are skipped and those of four still work.
    if (lead <= 0 || lead >= 2 * kLanes) {
        for (; count >= 2 * kLanes; count -= 2 * kLanes, oldest += 2 * kLanes, newest += 2 * kLanes,
                                    input += 2 * kLanes, output += 2 * kLanes) {
            const Float4Pair delayed = loadPair(oldest);
            storePair(newest, loadPair(input));
            storePair(output, delayed);
        }
    }
    if (lead <= 0 || lead >= kLanes) {
        for (; count >= kLanes;
             count -= kLanes, oldest += kLanes, newest += kLanes, input += kLanes, output += kLanes) {
            const Float4 delayed = load(oldest);
            store(newest, load(input));
            store(output, delayed);
        }
    }
    // Takes the remainder, and whole pieces at the shortest leads: with a lead of 1, each load
    // fetches what the previous turn stored.
    for (; count > 0; --count, ++oldest, ++newest, ++input, ++output) {
        const float delayed = *oldest;
        *newest = *input;
        *output = delayed;
    }
}

} // namespace

// The same function measures and places, so both agree on the layout; the line is filled in only
// when there is memory behind it.
zdsp_delay* zdsp::carve_delay(memory_carver& carver, std::int32_t capacity) {
    auto* line = carver.take<zdsp_delay>();
    auto* buffer = carver.take<float>(capacity);
    if (carver.placing())
        *line = {.buffer = buffer, .capacity = capacity};
    return line;
}

std::uint32_t zdsp_delay_get_memory_size(const std::int32_t* capacity) {
    return zdsp::measure(zdsp::carve_delay, *capacity);
}

std::int32_t zdsp_delay_init(zdsp_delay** handle, const std::int32_t* capacity, std::int8_t** running) {
    if (handle == nullptr)
        *running += zdsp_delay_get_memory_size(capacity);
    else
        *handle = zdsp::place(running, zdsp::carve_delay, *capacity);
    return 0;
}

void zdsp_delay_clear(zdsp_delay* line) {
    std::fill_n(line->buffer, line->capacity, 0.0f);
}

void zdsp_delay_set_delay(zdsp_delay* line, std::int32_t samples) {
    if (samples < 0 || samples > line->capacity)
        return;
    line->delay = samples;
    // At a capacity of 480, a write position of 10 and a delay of 48 give -38, which wraps to 442.
    // A delay equal to the capacity puts both positions together.
    line->read_position = line->write_position - samples;
    if (line->read_position < 0)
        line->read_position += line->capacity;
}

std::int32_t zdsp_delay_get_delay(const zdsp_delay* line) {
    return line->delay;
}

void zdsp_delay_process(zdsp_delay* line, const float* input, float* output, std::int32_t count) {
    // Equal positions mean either no delay or a full buffer, so the stored delay has to decide.
    if (line->delay == 0) {
        zdsp_vec_copy(input, output, count);
        return;
    }
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t piece =
            std::min(count - done, line->capacity - std::max(line->read_position, line->write_position));
        exchange(line->buffer + line->read_position, line->buffer + line->write_position, input + done,
                 output + done, piece);
        advance(line->read_position, piece, line->capacity);
        advance(line->write_position, piece, line->capacity);
        done += piece;
    }
}

void zdsp_delay_process_inplace(zdsp_delay* line, float* samples, std::int32_t count) {
    zdsp_delay_process(line, samples, samples, count);
}

// Ignores the stored delay. Reading and writing equal counts keeps the distance between the
// positions.
void zdsp_delay_read(zdsp_delay* line, float* destination, std::int32_t count) {
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t piece = std::min(count - done, line->capacity - line->read_position);
        std::copy_n(line->buffer + line->read_position, piece, destination + done);
        advance(line->read_position, piece, line->capacity);
        done += piece;
    }
}

void zdsp_delay_write(zdsp_delay* line, const float* source, std::int32_t count) {
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t piece = std::min(count - done, line->capacity - line->write_position);
        std::copy_n(source + done, piece, line->buffer + line->write_position);
        advance(line->write_position, piece, line->capacity);
        done += piece;
    }
}
