/// A module in a block of exactly the size it asks for, with its function table as plain calls.
#pragma once

#include "tests/support/Signals.h"
#include "zdsp/core/module.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zdsp::test {

using zelvo::test::Channels;

/// An integer or a float as the four bytes of a blob.
template <class Word>
std::string word(Word value) {
    static_assert(sizeof value == 4);
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

/// "0d 00" as two bytes; blanks do not count.
inline std::string from_hex(std::string text) {
    std::erase(text, ' ');
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

class test_module {
public:
    static constexpr int k_block = 256;

    /// The block starts out dirty, as it may from malloc.
    test_module(std::uint32_t memory_size, const std::function<zdsp_status(void*)>& init)
        : memory_(memory_size, 0x7f) {
        EXPECT_EQ(init(memory_.data()), ZDSP_OK);
    }
    ~test_module() { EXPECT_EQ(ops().close(get()), ZDSP_OK); }
    test_module(const test_module&) = delete;
    test_module& operator=(const test_module&) = delete;

    zdsp_module* get() { return as_module(memory_.data()); }
    const zdsp_module_ops& ops() { return *get()->ops; }

    /// Prepares and resets.
    zdsp_status prepare(int sample_rate = 48000, int num_inputs = 2, int num_outputs = 2) {
        const zdsp_status status = ops().prepare(get(), num_inputs, num_outputs, sample_rate, k_block);
        return status != ZDSP_OK ? status : ops().reset(get());
    }

    zdsp_status set_blob(std::int32_t blob_id, const std::string& bytes) {
        const std::vector<char> exact(bytes.begin(), bytes.end()); // so that reading past the end shows
        return ops().set_param(get(), blob_id, exact.data(), static_cast<std::uint32_t>(exact.size()));
    }

    zdsp_status set_float(zdsp_param_address address, float value) {
        return ops().set_float_param(get(), address, value);
    }

    std::string blob(std::int32_t blob_id) {
        std::string bytes(8192, '\0');
        std::uint32_t length = 0;
        EXPECT_EQ(ops().get_param(get(), blob_id, bytes.data(), 8192, &length), ZDSP_OK);
        return bytes.substr(0, length);
    }

    /// What get_param answers to a buffer of this size.
    zdsp_status read_status(std::int32_t blob_id, std::uint32_t capacity) {
        std::vector<char> buffer(capacity);
        std::uint32_t length = 0;
        return ops().get_param(get(), blob_id, buffer.data(), capacity, &length);
    }

    int latency() {
        zdsp_processing_info info{};
        EXPECT_EQ(ops().get_info(get(), &info), ZDSP_OK);
        return info.latency.mean + info.filter_latency.mean;
    }

    /// Continues the stream. The length is a multiple of `k_block`.
    Channels run(Channels audio) {
        std::vector<float*> channels(audio.size());
        process_in_place(audio, channels);
        return audio;
    }

    /// The same without allocating; `channels` is scratch, an entry for each channel.
    void process_in_place(Channels& audio, std::vector<float*>& channels) {
        for (size_t start = 0; start + k_block <= audio[0].size(); start += k_block) {
            for (size_t c = 0; c < audio.size(); ++c)
                channels[c] = audio[c].data() + start;
            auto io = make_io_buffer(channels.data(), static_cast<int>(channels.size()), k_block);
            ASSERT_EQ(ops().process(get(), &io), ZDSP_OK);
        }
    }

    /// From now on, `probe_ids` lists the emissions and `probes` holds the latest one of each id.
    void record_probes() { ops().set_probe_callback(get(), record, this); }

    std::vector<int> probe_ids;
    std::map<int, Channels> probes;

private:
    static void record(std::int32_t probe_id, const zdsp_probe_buffer* buffer, void* context) {
        auto& self = *static_cast<test_module*>(context);
        self.probe_ids.push_back(probe_id);
        Channels& copy = self.probes[probe_id] = {};
        for (int c = 0; c < buffer->num_channels; ++c) {
            const auto* values = static_cast<const float*>(buffer->channels[c]);
            copy.emplace_back(values, values + buffer->bytes_per_channel / sizeof(float));
        }
    }

    std::vector<std::int8_t> memory_;
};

} // namespace zdsp::test
