/// Takes the mono bass down to a sixteenth of the audio rate, and its harmonics back up.
#pragma once

#include "zdsp/core/multirate.h"
#include "zdsp/modules/virtualbass3/short_cascade.h"

namespace zdsp::virtualbass3 {

class resampler {
public:
    resampler() = default;
    resampler(memory_carver& carver, std::int32_t max_frames);

    void reset();

    /// 132 samples, although the filters take 159. Stored tunings depend on the dry path using this.
    std::int32_t nominal_latency() const { return zdsp_multirate_get_latency(bank_); }

    // `num_frames` counts full-rate frames. Decimation uses its input as scratch.
    void decimate(float* input, float* low_output, std::int32_t num_frames);
    void interpolate(const float* low_input, float* output, std::int32_t num_frames);

private:
    zdsp_multirate_bank* bank_ = nullptr;
    second_order_filter prefilter_{};
};

} // namespace zdsp::virtualbass3
