/*
 * Runs cascades of second-order filter sections over blocks of one or more channels, several
 * sections at a time in SIMD lanes. Channels are taken in pairs, a lone last one on its own. A
 * long cascade is split into passes, and from the second pass on each filters the output in place.
 * A pass loads coefficients and states into lanes, lets the frames travel through the sections one
 * step apart, and writes the states back. Those states, kept in the caller's arrays, link one
 * block to the next.
 */
#include "zdsp/core/biquad_cascade.h"

#include "support/Simd.h"
#include "zdsp/core/vector_math.h"

#include <algorithm>
#include <array>

using namespace zelvo::simd;

namespace zdsp {
namespace {

/// Enough independent work to hide the latency of the recurrence; more would only spill registers.
constexpr int k_max_vectors = 5;

/// Fills the lanes that a cascade leaves over.
constexpr float k_unity_section[k_biquad_coefficients] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};

/// Four sections, one in each lane.
struct section_lanes {
    // Feedback is added, not subtracted, so c1 and c2 carry the opposite sign of the usual
    // denominator coefficients. y keeps the last output for the next section to pick up.
    Float4 b0, b1, b2, c1, c2;
    Float4 s1, s2;
    Float4 y;

    void step(Float4 x) {
        // The order matters: y needs the old s1, and the new s1 needs the old s2.
        y = multiplyAdd(b0, x, s1);
        s1 = multiplyAdd(c1, y, b1 * x) + s2;
        s2 = multiplyAdd(c2, y, b2 * x);
    }

    void step_where(Float4::batch_bool_type active, Float4 x) {
        const Float4 old_s1 = s1;
        const Float4 old_s2 = s2;
        step(x);
        // Only the states are held back; y changes in the idle lanes too.
        s1 = xsimd::select(active, s1, old_s1);
        s2 = xsimd::select(active, s2, old_s2);
    }
};

/// A recurrence cannot be vectorised along time, so the lanes hold successive sections (of each of
/// `Channels` channels), and section k works k samples behind the first. The pipeline fills and drains
/// within each block, so it adds no latency.
template <int Channels, int Vectors>
class pipeline {
public:
    static constexpr int k_sections_per_vector = kLanes / Channels;
    static constexpr int k_sections = Vectors * k_sections_per_vector;

    // Lanes past num_sections get the unity section with zero state and pass samples on unchanged,
    // so the output leaves from the last lane however many sections there are.
    pipeline(const biquad_channel* channels, int num_sections) : num_sections_(num_sections) {
        std::copy_n(channels, Channels, channels_.begin());
        for (int v = 0; v < Vectors; ++v)
            vectors_[v] = {coefficient(v, 0), coefficient(v, 1), coefficient(v, 2), coefficient(v, 3),
                           coefficient(v, 4), state(v, 0),       state(v, 1),       Float4(0.0f)};
    }

    void run(int num_frames) {
        int time = 0;
        // One channel, four sections and 10 frames: steps 0 to 2 fill, 3 to 9 run full, 10 to 12
        // drain. A block no longer than k_lag skips the middle part, and the two masked loops
        // cover it alone.
        for (; time < k_lag; ++time)
            step_partly_filled(time, num_frames);
        time = run_filled(time, num_frames);
        for (; time < num_frames + k_lag; ++time)
            step_partly_filled(time, num_frames);
        save_states();
    }

private:
    static constexpr int k_lag = k_sections - 1;

    static int section_of(int vector, int index) { return vector * k_sections_per_vector + index / Channels; }

    template <class Read>
    Float4 gather(int vector, Read read) const {
        const auto at = [&](int index) {
            return read(channels_[index % Channels], section_of(vector, index));
        };
        return fromLanes(at(0), at(1), at(2), at(3));
    }

    Float4 coefficient(int vector, int which) const {
        return gather(vector, [&](const biquad_channel& channel, int section) {
            return section < num_sections_ ? channel.coefficients[section * k_biquad_coefficients + which]
                                           : k_unity_section[which];
        });
    }

    Float4 state(int vector, int which) const {
        return gather(vector, [&](const biquad_channel& channel, int section) {
            return section < num_sections_ ? channel.state[section * k_biquad_states + which] : 0.0f;
        });
    }

    void save_states() const {
        for (int section = 0; section < num_sections_; ++section) {
            const section_lanes& lanes = vectors_[section / k_sections_per_vector];
            for (int c = 0; c < Channels; ++c) {
                // The inverse of section_of: with two channels, section 3 sits in vector 1, lanes
                // 2 and 3. Filler sections are not saved, as they have no place in the caller's
                // state.
                const int index = section % k_sections_per_vector * Channels + c;
                channels_[c].state[section * k_biquad_states] = lanes.s1.get(index);
                channels_[c].state[section * k_biquad_states + 1] = lanes.s2.get(index);
            }
        }
    }

    /// A frame in the top lanes, where the output of a section before the first would be.
    Float4 read_frame(int frame) const {
        if constexpr (Channels == 1)
            return Float4(channels_.front().input[frame]);
#if defined(__ARM_NEON)
        // Two lane loads, which GCC would otherwise make through memory.
        const float32x2_t pair =
            vld1_lane_f32(channels_.back().input + frame, vld1_dup_f32(channels_.front().input + frame), 1);
        return vcombine_f32(pair, pair);
#endif
        const Float4 first(channels_.front().input[frame]);
        const Float4 last(channels_.back().input[frame]);
        // Interleaved as first, last, first, last, so the top two lanes hold the frame that
        // hand_on takes.
        return shuffle<0, 4, 1, 5>(first, last);
    }

    void write_frame(int frame, Float4 last_outputs) const {
        channels_.back().output[frame] = lane<3>(last_outputs);
        if constexpr (Channels == 2)
            channels_.front().output[frame] = lane<2>(last_outputs);
    }

    /// Each section's input is what the section before it put out a step ago.
    static Float4 hand_on(Float4 before, Float4 own) {
        // For one channel this picks before[3], own[0], own[1], own[2]; for two, before[2],
        // before[3], own[0], own[1].
        return shuffle<4 - Channels, 5 - Channels, 6 - Channels, 7 - Channels>(before, own);
    }

    /// Works on a copy, which the compiler can keep in registers.
    int run_filled(int time, int num_frames) {
        std::array<section_lanes, Vectors> vectors = vectors_;
        for (; time < num_frames; ++time) {
#pragma GCC unroll 8
            // From the last vector to the first, so that vectors[v - 1].y is still the output of
            // the previous step.
            for (int v = Vectors - 1; v > 0; --v)
                vectors[v].step(hand_on(vectors[v - 1].y, vectors[v].y));
            vectors[0].step(hand_on(read_frame(time), vectors[0].y));
            // Written after the read and k_lag frames behind it, so input and output may be the
            // same array, as they are in later passes.
            write_frame(time - k_lag, vectors.back().y);
        }
        vectors_ = vectors;
        return time;
    }

    /// Sections whose sample lies outside the block keep their state.
    void step_partly_filled(int time, int num_frames) {
        const Float4 lags = Channels == 1 ? fromLanes(0, 1, 2, 3) : fromLanes(0, 0, 1, 1);
        const Float4 input = time < num_frames ? read_frame(time) : Float4(0.0f);
        for (int v = Vectors - 1; v >= 0; --v) {
            const int frame = time - section_of(v, 0);
            // A lane works on sample frame - lag, which must lie in 0 ... num_frames - 1. With one
            // vector, one channel and 10 frames, lanes 0 and 1 are active at time 1, and lanes 2
            // and 3 at time 11.
            const auto active = lessOrEqual(lags, Float4(static_cast<float>(frame))) &
                                greaterThan(lags, Float4(static_cast<float>(frame - num_frames)));
            vectors_[v].step_where(active, hand_on(v > 0 ? vectors_[v - 1].y : input, vectors_[v].y));
        }
        if (time >= k_lag)
            write_frame(time - k_lag, vectors_.back().y);
    }

    std::array<biquad_channel, Channels> channels_;
    int num_sections_;
    std::array<section_lanes, Vectors> vectors_;
};

/// Runs as many sections as one pipeline holds, in the shortest that serves, and returns their number.
template <int Channels, int Vectors = 1>
int run_pass(const biquad_channel* channels, int num_sections, int num_frames) {
    constexpr int capacity = pipeline<Channels, Vectors>::k_sections;
    // Recurses to the first vector count that fits. With one channel, 6 sections take two vectors,
    // while 25 take five, which hold 20, and leave 5 for the next pass.
    if constexpr (Vectors < k_max_vectors) {
        if (num_sections > capacity)
            return run_pass<Channels, Vectors + 1>(channels, num_sections, num_frames);
    }
    const int taken = std::min(num_sections, capacity);
    pipeline<Channels, Vectors>(channels, taken).run(num_frames);
    return taken;
}

template <int Channels>
void run_passes(std::array<biquad_channel, Channels> channels, int num_sections, int num_frames) {
    while (num_sections > 0) {
        const int taken = run_pass<Channels>(channels.data(), num_sections, num_frames);
        for (biquad_channel& channel : channels) {
            // The array is a copy, so the caller's pointers stay put.
            channel.coefficients += taken * k_biquad_coefficients;
            channel.state += taken * k_biquad_states;
            channel.input = channel.output;
        }
        num_sections -= taken;
    }
}

} // namespace

void run_biquads(std::span<const biquad_channel> channels, std::int32_t num_sections,
                 std::int32_t num_frames) {
    if (num_frames < 1)
        return;
    // With no sections no pass would run and the output would stay unwritten, so the input is
    // copied.
    if (num_sections == 0) {
        for (const biquad_channel& channel : channels)
            zdsp_vec_copy(channel.input, channel.output, num_frames);
        return;
    }
    for (; channels.size() >= 2; channels = channels.subspan(2))
        run_passes<2>({channels[0], channels[1]}, num_sections, num_frames);
    if (!channels.empty())
        run_passes<1>({channels[0]}, num_sections, num_frames);
}

} // namespace zdsp

// Keeps both pointers without copying, so the arrays must outlive the cascade; `state` needs
// k_biquad_states floats per section.
void zdsp_biquad_cascade_init(zdsp_biquad_cascade* cascade, std::int32_t num_sections,
                              const float* coefficients, float* state) {
    *cascade = {num_sections, state, coefficients};
    std::fill_n(state, num_sections * zdsp::k_biquad_states, 0.0f);
}

void zdsp_biquad_cascade_process(zdsp_biquad_cascade* cascade, const float* input, float* output,
                                 std::int32_t num_frames) {
    // The pass updates the cascade's state array, so consecutive blocks continue one signal.
    const zdsp::biquad_channel channel{cascade->coefficients, cascade->state, input, output};
    zdsp::run_biquads({&channel, 1}, cascade->num_sections, num_frames);
}
