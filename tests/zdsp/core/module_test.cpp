/*
 * Exercises the base that turns a C++ struct into a module with a C function table: calls through
 * ops reach the struct's own methods, or defaults where it has none. sample_module holds an enable
 * switch and a decoded state, which the fixture's set() and get() pass as byte blobs. Separate
 * tests cover zero padding after a message and the latency statistics.
 */
#include "zdsp/core/module_base.h"

#include <zdsp_iir_filter.nanopb.h>
#include <zdsp_safelimiter.nanopb.h>

#include <gmock/gmock.h>

#include <optional>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;
using testing::ElementsAre;

constexpr std::int32_t k_enable_blob = 1;
constexpr std::int32_t k_state_blob = 2;
// Serves as the limit in both directions: longer input is refused, and reading needs this much
// room even when the result is shorter.
constexpr std::uint32_t k_max_state_bytes = 10;

/// A small module, written the way the real ones are.
struct sample_module : zdsp::module_base<sample_module> {
    static constexpr std::int32_t k_module_id = 7;

    zdsp_status prepare(const zdsp::stream_format& requested) {
        format = requested;
        return ZDSP_OK;
    }

    zdsp_status process(zdsp_io_buffer& io) {
        zdsp_probe_emit_io(&probe, 0, &io);
        return ZDSP_OK;
    }

    zdsp_status set_param(std::int32_t blob_id, zdsp::blob_view blob) {
        if (blob_id == k_enable_blob)
            return zdsp::read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        const auto decoded = zdsp::decode<zdsp_safelimiter_state>(blob, k_max_state_bytes);
        // The state is assigned only after the whole message has decoded, so a refused blob leaves
        // the old values.
        if (!decoded)
            return ZDSP_ERR_CODEC;
        state = *decoded;
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t blob_id, zdsp::blob_writer out) const {
        return blob_id == k_enable_blob ? out.write_word(enabled, ZDSP_ERR_CHANNELS)
                                        : out.encode(state, k_max_state_bytes);
    }

    zdsp::stream_format format{};
    bool enabled = false;
    zdsp_safelimiter_state state{7.5f, -12.5f};
};

class Module : public testing::Test {
protected:
    // Builds the object at the very start of memory, which has no bytes to spare for alignment.
    // The module pointer was set from the same address before this body runs, so memory must stay
    // declared first.
    Module() { zdsp::memory_carver(memory.data()).take<sample_module>(); }

    zdsp_status set(std::int32_t blob_id, const bytes& blob) {
        return module->ops->set_param(module, blob_id, blob.data(), static_cast<std::uint32_t>(blob.size()));
    }

    bytes get(std::int32_t blob_id) {
        bytes blob(k_max_state_bytes);
        std::uint32_t written = 0;
        EXPECT_EQ(module->ops->get_param(module, blob_id, blob.data(), k_max_state_bytes, &written), ZDSP_OK);
        blob.resize(written);
        return blob;
    }

    std::vector<std::int8_t> memory = std::vector<std::int8_t>(sizeof(sample_module));
    zdsp_module* module = zdsp::as_module(memory.data());
};

TEST_F(Module, TableReachesTheMembersAndFillsTheSlotsLeftOut) {
    const zdsp_module_ops& ops = *module->ops;
    EXPECT_EQ(ops.prepare(module, 1, 2, 48000, 256), ZDSP_OK);
    EXPECT_THAT(sample_module::from(module).format, testing::FieldsAre(1, 2, 48000, 256));
    EXPECT_EQ(ops.get_module_id(), 7);

    int emissions = 0;
    const auto count = [](std::int32_t, const zdsp_probe_buffer*, void* total) {
        ++*static_cast<int*>(total);
    };
    zdsp_io_buffer io{};
    EXPECT_EQ(ops.set_probe_callback(module, count, &emissions), ZDSP_OK);
    EXPECT_EQ(ops.process(module, &io), ZDSP_OK);
    EXPECT_EQ(emissions, 1);

    // Starts with stale values, so the default has to overwrite them rather than leave the struct
    // alone.
    zdsp_processing_info info{.latency = {.mean = 9}, .filter_latency_per_channel = true};
    EXPECT_EQ(ops.get_info(module, &info), ZDSP_OK);
    EXPECT_EQ(info.latency.mean, 0);
    EXPECT_FALSE(info.filter_latency_per_channel);
    EXPECT_THAT(*ops.get_param_descriptions(), testing::FieldsAre(0, nullptr));
    EXPECT_EQ(ops.set_float_param(module, 1, 0.0f), ZDSP_OK);
    EXPECT_EQ(ops.reset(module), ZDSP_OK);
    EXPECT_EQ(ops.close(module), ZDSP_OK);
}

TEST_F(Module, AnyNonZeroWordEnables) {
    // Only the last byte is set, so the whole word must be tested. The three-byte blob is refused
    // and leaves the switch on, and reading gives back 1 rather than the number written.
    EXPECT_EQ(set(k_enable_blob, {0, 0, 0, 2}), ZDSP_OK);
    EXPECT_EQ(set(k_enable_blob, {0, 0, 0}), ZDSP_ERR_CHANNELS);
    EXPECT_THAT(get(k_enable_blob), ElementsAre(1, 0, 0, 0));
}

TEST_F(Module, RefusedStateChangesNothingAndAbsentFieldsBecomeZero) {
    const bytes truncated{0x0D, 0, 0, 0x80, 0x3F, 0x15, 0};
    const bytes too_long{0x0D, 0, 0, 0x80, 0x3F, 0x15, 0, 0, 0x80, 0x3F, 0x18, 1};
    for (const bytes& blob : {truncated, too_long})
        EXPECT_EQ(set(k_state_blob, blob), ZDSP_ERR_CODEC);
    // Still the initial state, after one message cut short and one of 12 bytes, over the limit of
    // 10.
    EXPECT_EQ(get(k_state_blob), (bytes{0x0D, 0, 0, 0xF0, 0x40, 0x15, 0, 0, 0x48, 0xC1}));

    const bytes threshold_only{0x15, 0, 0, 0x80, 0xBF};
    EXPECT_EQ(set(k_state_blob, threshold_only), ZDSP_OK);
    EXPECT_EQ(get(k_state_blob), threshold_only);
}

TEST_F(Module, ReadingNeedsRoomForTheLongestForm) {
    // An empty message is valid and sets the fields to zero. Even so, 9 bytes of room are refused,
    // one short of the longest form, and failed reads leave written at 77.
    ASSERT_EQ(set(k_state_blob, {}), ZDSP_OK);
    bytes buffer(9);
    std::uint32_t written = 77;
    EXPECT_EQ(module->ops->get_param(module, k_state_blob, buffer.data(), 9, &written),
              ZDSP_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(module->ops->get_param(module, k_enable_blob, buffer.data(), 3, &written), ZDSP_ERR_CHANNELS);
    EXPECT_EQ(written, 77U);
}

TEST(Blob, ZeroPaddingEndsAMessageOnlyWhereAllowed) {
    const bytes padded{0x08, 0xC8, 0x01, 0, 0, 0};
    EXPECT_FALSE(zdsp::decode<zdsp_iir_filter_parameters>(padded));
    const auto filter = zdsp::decode<zdsp_iir_filter_parameters>(padded, 6, zdsp::blob_end::zero_tag);
    // A failed decode yields 0 here, so the test fails without reading an empty optional.
    EXPECT_EQ(filter ? zdsp::enum_number(filter->type) : 0U, 200U);
}

TEST(LatencyStats, CoverOnlyTheChannelsInUse) {
    const auto stats_of = [](std::int32_t num_channels) {
        // The -1 values must be replaced even for no channels. Two channels give a mean of (8 + 3)
        // / 2 = 5 after truncation, and a count of 8 is held to the two entries there are.
        zdsp_latency_stats stats{{8, 3}, -1, -1, -1};
        zdsp::update_latency_stats(stats, num_channels);
        return std::vector{stats.min, stats.max, stats.mean};
    };
    EXPECT_THAT(stats_of(0), ElementsAre(0, 0, 0));
    EXPECT_THAT(stats_of(1), ElementsAre(8, 8, 8));
    EXPECT_THAT(stats_of(2), ElementsAre(3, 8, 5));
    EXPECT_THAT(stats_of(8), ElementsAre(3, 8, 5));
    EXPECT_THAT(zdsp::uniform_latency(288, 1).channel, ElementsAre(288, 0));
    EXPECT_EQ(zdsp::uniform_latency(288, 8).mean, 288);
}

} // namespace
