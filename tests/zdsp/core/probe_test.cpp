/*
 * Sends signals of several kinds through a probe hook and collects what its callback receives, as
 * floats sorted by probe id. The callback and its context travel together in the hook, so the map
 * of emissions needs no global state.
 */
#include "zdsp/core/probe.h"

#include <gmock/gmock.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using emitted_signal = std::vector<std::vector<float>>;
using emissions = std::map<int, emitted_signal>;

void record(std::int32_t probe_id, const zdsp_probe_buffer* buffer, void* context) {
    // The lookup creates the entry, so even an emission without channels would leave a trace in
    // the map.
    emitted_signal& signal = (*static_cast<emissions*>(context))[probe_id];
    for (int c = 0; c < buffer->num_channels; ++c) {
        signal.emplace_back(buffer->bytes_per_channel / sizeof(float));
        std::memcpy(signal.back().data(), buffer->channels[c], buffer->bytes_per_channel);
    }
}

TEST(Probe, DescribesEachKindOfSignal) {
    float left[] = {1, 2, 3, 4};
    float right[] = {5, 6, 7, 8};
    float* channels[] = {left, right};
    const zdsp_io_buffer io = zdsp::make_io_buffer(channels, 2, 3);
    emissions seen;
    zdsp_probe hook;
    zdsp_probe_set(&hook, record, &seen);

    zdsp_probe_emit_channels(&hook, 0, channels, 2, 1);
    zdsp_probe_emit_io(&hook, 1, &io);
    zdsp_probe_emit_mono(&hook, 2, right, 2);
    zdsp_probe_emit_scalar(&hook, 3, 0.25f);
    // The callback copies raw bytes, so this integer comes back as the float with the same bits,
    // which is 1.
    zdsp_probe_emit_scalar(&hook, 4, std::int32_t{0x3F800000});
    zdsp_probe_emit_complex_channels(&hook, 5, channels, 1, 2);

    EXPECT_EQ(seen, (emissions{{0, {{1}, {5}}},
                               {1, {{1, 2, 3}, {5, 6, 7}}},
                               {2, {{5, 6}}},
                               {3, {{0.25f}}},
                               {4, {{1}}},
                               {5, {{1, 2, 3, 4}}}}));
}

TEST(Probe, ReadsNothingOnceCleared) {
    emissions seen;
    zdsp_probe hook{record, &seen};
    zdsp_probe_clear(&hook);
    // With the hook cleared, an emit call has to return before it looks at its signal; here the
    // null pointers would be read otherwise.
    zdsp_probe_emit_io(&hook, 0, nullptr);
    zdsp_probe_emit_mono(&hook, 1, nullptr, 256);
    EXPECT_TRUE(seen.empty());
}

} // namespace
