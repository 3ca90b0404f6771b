/// Brings the direct pair into the output, through a 2 x 2 filter matrix or past it. Whatever passes it by
/// is delayed by as much as the filter delays, so switching is a crossfade that moves nothing in time.
#pragma once

#include "zdsp/core/blob.h"
#include "zdsp/core/delay.h"
#include "zdsp/core/io_buffer.h"
#include "zdsp/core/mimo_convolver.h"

#include <array>

namespace zdsp::wyndolar {

class mimo_path {
public:
    mimo_path() = default;
    explicit mimo_path(memory_carver& carver);
    /// False when there was no memory for the FFT plan.
    bool is_complete() const { return convolver_ != nullptr; }

    void prepare(std::int32_t sample_rate);
    void reset();
    void close();

    /// A refused preset changes nothing. One without a usable matrix for the rate leaves no filter or delay.
    zdsp_status load(blob_view preset);

    void set_enabled(bool enabled, bool with_fade);
    bool is_enabled() const { return enabled_; }

    /// In samples; the same whether the filter is on or off.
    std::int32_t delay() const { return zdsp_delay_get_delay(delays_[0]); }
    /// The part of the delay that lies in the filter's taps.
    std::int32_t filter_latency() const;

    /// `output` comes with the other parts in it; `direct` is used up.
    void process(const zdsp_io_buffer& direct, const zdsp_io_buffer& output);

private:
    enum class phase { steady, crossfading, ringing_out };

    void refresh_filter();
    void crossfade(const zdsp_io_buffer& direct, const zdsp_io_buffer& output);
    void ring_out(const zdsp_io_buffer& direct, const zdsp_io_buffer& output);

    zdsp_mimo_convolver* convolver_ = nullptr;
    zdsp_mimo_filter_set* filter_set_ = nullptr;
    std::array<zdsp_delay*, 2> delays_{};
    std::int32_t sample_rate_ = 48000;
    bool enabled_ = true;
    phase phase_ = phase::steady;
    std::int32_t phase_remaining_ = 0;
};

} // namespace zdsp::wyndolar
