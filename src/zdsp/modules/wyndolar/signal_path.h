/// The wyndolar module's stages, and the order in which a block meets them:
///
///     balance -> upmix -> direct pair -> front equalizer -> filter matrix -> +  -> output
///                      -> center -> gains -> center equalizers -> + -> delay -^
///                      -> bass -> gains --------------------------^
#pragma once

#include "zdsp/core/sumdiff.h"
#include "zdsp/modules/wyndolar/equalizer.h"
#include "zdsp/modules/wyndolar/mimo_path.h"
#include "zdsp/modules/wyndolar/upmix.h"

namespace zdsp::wyndolar {

/// In the order of the state's lists.
enum equalizer_id { k_front, k_center_left, k_center_right, k_num_equalizers };

class signal_path {
public:
    signal_path() = default;
    explicit signal_path(memory_carver& carver);
    /// False when there was no memory for an FFT plan. It must be closed all the same.
    bool is_complete() const { return upmix != nullptr && mimo.is_complete(); }

    void prepare(std::int32_t sample_rate, std::int32_t block_size);
    void reset();
    void close();

    /// Stereo, in place. While the upmix has no valid layout, only the balance acts.
    void process(const zdsp_io_buffer& io);
    std::int32_t latency() const;

    zdsp_sumdiff_gains balance;
    zdsp_upmix* upmix = nullptr;
    std::array<equalizer, k_num_equalizers> equalizers;
    mimo_path mimo;
    /// Linear, into the left and the right output.
    std::array<float, 2> center_gains{1, 1};
    std::array<float, 2> lfe_gains{1, 1};

private:
    /// Null when the upmix has no such channel.
    float* part(zdsp_upmix_role role) const;
    void render_center_and_bass(const zdsp_io_buffer& io);

    std::array<float*, ZDSP_UPMIX_MAX_OUTPUTS> parts_{};
};

} // namespace zdsp::wyndolar
