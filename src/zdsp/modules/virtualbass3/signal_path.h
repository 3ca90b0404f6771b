/// The block diagram of the virtual bass:
///
///     high-pass - shelf -+- delay --------------------------------------------------- + - high-pass
///                        +- mono - down 16 - crossover - generators - up 16 - low-pass +
///
/// It takes only states that the module has checked.
#pragma once

#include "zdsp/core/delay.h"
#include "zdsp/core/iir_bank.h"
#include "zdsp/core/module_base.h"
#include "zdsp/modules/virtualbass3/band.h"
#include "zdsp/modules/virtualbass3/crossover.h"
#include "zdsp/modules/virtualbass3/input_filter.h"
#include "zdsp/modules/virtualbass3/resampler.h"

#include <zdsp_virtualbass3.nanopb.h>

namespace zdsp::virtualbass3 {

inline constexpr std::int32_t k_max_channels = k_builtin_static_parameters.num_input_channels;
inline constexpr std::int32_t k_max_frames = k_builtin_static_parameters.max_frames;

class signal_path {
public:
    signal_path() = default;
    signal_path(memory_carver& carver, const zdsp_virtualbass3_state& state);

    void prepare(const stream_format& format, const zdsp_virtualbass3_state& state);
    void tune(const zdsp_virtualbass3_state& state);
    void reset();
    std::int32_t latency() const;

    /// Processes in place and returns the block's harmonics on their own.
    const float* process(zdsp_io_buffer& io, const zdsp_virtualbass3_state& state);

private:
    void generate_harmonics(std::int32_t num_frames, const zdsp_virtualbass3_state& state);

    std::int32_t sample_rate_ = 0;
    input_filter input_filter_;
    second_order_filter harmonics_lowpass_{};
    zdsp_iir_bank* output_highpass_ = nullptr;
    resampler resampler_;
    zdsp_virtualbass3_crossover* crossover_ = nullptr;
    std::array<zdsp_virtualbass3_band*, k_max_bands> bands_{};
    std::array<zdsp_delay*, k_max_channels> dry_delays_{};
    /// The mono sum on its way in, the harmonics on their way out.
    float* wet_ = nullptr;
};

} // namespace zdsp::virtualbass3
