/// What every module owes its caller. One source of a module's test program includes this and joins with
///
///     INSTANTIATE_TEST_SUITE_P(Name, ModuleContract, testing::Values(module_facts{...}));
#pragma once

#include "tests/support/AllocationCounter.h"
#include "tests/zdsp/modules/test_module.h"

#include <optional>
#include <ostream>

namespace zdsp::test {

struct module_facts {
    std::uint32_t memory_size = 0;
    std::function<zdsp_status(void*)> init{};
    std::int32_t module_id = 0;

    std::int32_t enable_blob = 0;
    zdsp_status short_enable_status = ZDSP_ERR_CHANNELS;
    bool enable_reads_back = true;
    zdsp_status unknown_blob_status = ZDSP_ERR_UNKNOWN_PARAM;

    /// 0 for a module without a state message. The bytes are in hex, as `protoc --encode` gives them: the
    /// state after init, and another one that reads back as it was written.
    std::int32_t state_blob = 0;
    std::optional<std::string> initial_state{};
    std::string other_state{};
    zdsp_status damaged_state_status = ZDSP_ERR_CODEC;
    /// For a module that refuses `other_state` with one more byte for its length alone.
    std::optional<zdsp_status> overlong_state_status{};

    /// Whatever the signal path needs beyond being enabled; runs before prepare.
    std::function<void(test_module&)> set_up = [](test_module&) {};
    /// How far the peak of a quiet impulse may lie from the reported latency.
    int latency_tolerance = 0;

    friend std::ostream& operator<<(std::ostream& out, const module_facts& facts) {
        return out << "module " << facts.module_id;
    }
};

class ModuleContract : public testing::TestWithParam<module_facts> {
protected:
    void start(test_module& target, int sample_rate = 48000) const {
        ASSERT_EQ(target.set_blob(facts.enable_blob, word(1)), ZDSP_OK);
        facts.set_up(target);
        ASSERT_EQ(target.prepare(sample_rate), ZDSP_OK);
    }

    static Channels loud_noise() {
        return {zelvo::test::noise(4096, 1.0, 1), zelvo::test::noise(4096, 1.0, 2)};
    }

    const module_facts& facts = GetParam();
    test_module subject{facts.memory_size, facts.init};
};

TEST_P(ModuleContract, AnswersWithItsIdsAndStatuses) {
    constexpr std::int32_t k_unknown_blob = 77777;
    EXPECT_EQ(subject.ops().get_module_id(), facts.module_id);
    EXPECT_EQ(subject.set_blob(k_unknown_blob, word(1)), facts.unknown_blob_status);
    EXPECT_EQ(subject.read_status(k_unknown_blob, 4096), facts.unknown_blob_status);
    EXPECT_EQ(subject.prepare(48000, 2, 1), ZDSP_ERR_CHANNELS);

    for (const std::int32_t enabled : {1, 0}) {
        EXPECT_EQ(subject.set_blob(facts.enable_blob, word(enabled)), ZDSP_OK);
        EXPECT_EQ(subject.set_blob(facts.enable_blob, word(1 - enabled).substr(0, 3)),
                  facts.short_enable_status);
        if (facts.enable_reads_back) {
            EXPECT_EQ(subject.blob(facts.enable_blob), word(enabled));
        }
    }
    EXPECT_NE(subject.read_status(facts.enable_blob, 3), ZDSP_OK);
}

TEST_P(ModuleContract, WorksInsideItsOwnBlockAlone) {
    for (const int sample_rate : {44100, 48000}) {
        start(subject, sample_rate);
        Channels audio = loud_noise();
        std::vector<float*> channels(audio.size());
        const zelvo::test::AllocationCounter allocations;
        subject.process_in_place(audio, channels);
        EXPECT_EQ(allocations.count(), 0);
        EXPECT_TRUE(zelvo::test::allFinite(audio[0]) && zelvo::test::allFinite(audio[1]));
    }
}

TEST_P(ModuleContract, StateBytesAreThoseOfProtoc) {
    if (facts.state_blob == 0)
        return;
    if (facts.initial_state) {
        EXPECT_EQ(subject.blob(facts.state_blob), from_hex(*facts.initial_state));
    }
    ASSERT_EQ(subject.set_blob(facts.state_blob, from_hex(facts.other_state)), ZDSP_OK);
    EXPECT_EQ(subject.blob(facts.state_blob), from_hex(facts.other_state));
}

TEST_P(ModuleContract, DamagedStateChangesNothing) {
    if (facts.state_blob == 0)
        return;
    test_module untouched(facts.memory_size, facts.init);
    start(subject);
    start(untouched);

    // A message cut short, an unknown wire type, and a message that goes on with half a tag.
    const std::string valid = from_hex(facts.other_state);
    for (const std::string& damaged : {valid.substr(0, valid.size() - 1), from_hex("0f")})
        EXPECT_EQ(subject.set_blob(facts.state_blob, damaged), facts.damaged_state_status);
    EXPECT_EQ(subject.set_blob(facts.state_blob, valid + "\x80"),
              facts.overlong_state_status.value_or(facts.damaged_state_status));

    EXPECT_EQ(subject.blob(facts.state_blob), untouched.blob(facts.state_blob));
    EXPECT_TRUE(subject.run(loud_noise()) == untouched.run(loud_noise()));
}

TEST_P(ModuleContract, ReportedLatencyIsTheDelayOfAnImpulse) {
    constexpr int k_position = 4096; // past any fade-in
    start(subject);
    const auto click = zelvo::test::impulse(2 * k_position, k_position, 0.01f);
    const Channels output = subject.run({click, click});
    const int delay = static_cast<int>(zelvo::test::peakIndex(output[0])) - k_position;
    EXPECT_NEAR(delay, subject.latency(), facts.latency_tolerance);

    ASSERT_EQ(subject.set_blob(facts.enable_blob, word(0)), ZDSP_OK);
    EXPECT_EQ(subject.latency(), 0);
}

} // namespace zdsp::test
