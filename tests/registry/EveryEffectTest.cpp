/// What a hostile host may expect of every registered effect, played with its preset from examples/effects.
/// One type alone: test_registry --gtest_filter='*/VolumeCtrl'

#include "engine/PluginRegistry.h"
#include "framework/ZelvoPluginProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/host/Examples.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

using namespace zelvo::test;
using PluginParameters::Param;
using PluginParameters::ParamGroup;

constexpr size_t kBlock = TestHost::kEngineBlock;

/// Long enough for the fades with which effects start, and for the filter changes at their end.
constexpr size_t kSettlingBlocks = 24;

bool isFinite(const Channels& channels) {
    return std::all_of(channels.begin(), channels.end(),
                       [](const Signal& signal) { return allFinite(signal); });
}

// The parameter is the name of a registered type. Each test gets a new fixture, and with it a
// newly loaded example and its own log.
class EveryEffect : public testing::TestWithParam<std::string> {
protected:
    // Prints the warnings and errors only when the test failed. The log is still alive at this
    // point, because members are destroyed after the destructor's body.
    ~EveryEffect() override {
        if (HasFailure())
            for (const auto& message : log.messages())
                if (message.level >= kLogWarning)
                    std::cout << "logged: " << message.text << '\n';
    }

    // Gives a host that is ready to play at 48000 Hz at half volume. Each call builds a new one,
    // so tests can compare hosts that share no history.
    TestHost start() const {
        TestHost host(example.tuning);
        host.prepare(48000, example.inputChannels);
        EXPECT_EQ(Zelvo_setVolume(host.handle(), 0.5f), ZELVO_OK);
        return host;
    }

    Channels music(size_t blocks) const { return musicLike(example.inputChannels, blocks * kBlock); }

    // Declared before the example, so it is constructed first and already exists while the example
    // is loaded.
    const LogCapture log;
    const EffectExample example = loadExample(GetParam());
};

TEST_P(EveryEffect, ItsExampleLoadsCleanlyAndShapesTheSound) {
    TestHost host = start();
    EXPECT_EQ(host.processor().getName().toStdString(), GetParam());
    const Channels input = music(kSettlingBlocks);
    const Channels output = host.render(input);
    EXPECT_FALSE(log.contains(kLogError, ""));
    // Stops here on a NaN, because comparisons with NaN are false and the std::max calls below
    // could pass over it.
    ASSERT_TRUE(isFinite(output));

    double level = 0;
    double change = 0;
    for (size_t channel = 0; channel < output.size(); ++channel) {
        // Lines the input up with the output by the reported latency less one engine block. Where
        // there are more outputs than inputs, the inputs are used in turn: with two inputs, output
        // 5 is compared with input 1.
        const Signal dry = delayed(input[channel % input.size()], host.latency() - kBlock);
        // Only the last 8 of the 24 blocks are judged, so the fade at the start counts neither as
        // silence nor as change.
        level = std::max(level, peak(tail(output[channel], 8 * kBlock)));
        change = std::max(change, maxError(tail(output[channel], 8 * kBlock), tail(dry, 8 * kBlock)));
    }
    EXPECT_GT(level, 1e-3) << "the example is silent";
    // An example marked as transparent may pass the sound through, but must still be audible.
    EXPECT_TRUE(example.transparent || change > 1e-3) << "the example leaves the sound as it is";
}

TEST_P(EveryEffect, PlaysAtEveryRateAfterEveryKindOfRestart) {
    TestHost host = start();
    const int latency = host.latency();
    // Goes up and down between the rates and ends at 48000, the rate at which the latency was
    // taken.
    for (const int rate : {96000, 44100, 176400, 88200, 192000, 48000}) {
        host.prepare(rate, example.inputChannels);
        // The division is between integers, so the length follows the rate roughly: 3 blocks at
        // 44100 and 48000, 6 at 88200 and 96000, and 12 at 176400 and 192000.
        EXPECT_TRUE(isFinite(host.render(music(3 * static_cast<size_t>(rate / 44100))))) << rate;
    }

    EXPECT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
    EXPECT_TRUE(isFinite(host.render(music(3))));

    // Controls must also be safe while the effect has no resources.
    EXPECT_EQ(Zelvo_releaseResources(host.handle()), ZELVO_OK);
    host.loadPreset("Main");
    host.prepare(48000, example.inputChannels);
    EXPECT_TRUE(isFinite(host.render(music(3))));
    // A latency left over from another rate or from the release would show here.
    EXPECT_EQ(host.latency(), latency);
}

// The output layout is fixed when a host is built, so each one gets its own host. The inputs
// change on the same host by preparing it again, and their number both grows and shrinks.
TEST_P(EveryEffect, PlaysAnyNumberOfChannels) {
    for (const auto& [outputs, monoTarget] : {std::pair{1, false}, {2, false}, {8, false}, {2, true}}) {
        Tuning tuning = example.tuning;
        tuning.outputChannels = outputs;
        tuning.monoTarget = monoTarget;
        TestHost host(tuning);
        for (const int inputs : {2, 8, 1, 6}) {
            SCOPED_TRACE(testing::Message() << inputs << " in, " << outputs << " out, mono " << monoTarget);
            host.prepare(48000, inputs);
            EXPECT_TRUE(isFinite(host.render(musicLike(inputs, 2 * kBlock))));
        }
    }
}

TEST_P(EveryEffect, OutputDoesNotDependOnTheHostsBlockLength) {
    const Channels input = music(8);
    // Every run has its own host, so the block length is the only difference. The comparison is
    // exact, without a tolerance, and a NaN would fail it too.
    const Channels expected = start().process(input);
    for (const int blockLength : {37, 2500})
        EXPECT_TRUE(start().process(input, blockLength) == expected) << blockLength;
}

TEST_P(EveryEffect, SteadyBlocksNeitherAllocateNorLog) {
    TestHost host = start();
    Channels input = music(kSettlingBlocks);
    // Plays the start-up fades to their end first, and leaves buffers of the right size for the
    // measured call.
    Channels output = host.process(input);
    const std::vector<float*> source = pointers(input);
    std::vector<float*> destination = pointers(output);

    // Everything the test itself allocates has to be done before the counter is constructed,
    // including the pointer lists above. The counter sees this thread alone.
    const size_t logged = log.messages().size();
    const AllocationCounter allocations;
    // Calls the C interface directly, since host.process returns new buffers and would be counted.
    EXPECT_EQ(Zelvo_processBlock(host.handle(), source.data(), destination.data(), 8 * kBlock), ZELVO_OK);
    EXPECT_EQ(allocations.count(), 0);
    EXPECT_EQ(log.messages().size(), logged);
}

TEST_P(EveryEffect, SurvivesSamplesThatAreNotAudioAndPlaysAgainAfterAReset) {
    using Limits = std::numeric_limits<float>;
    TestHost host = start();
    host.process(music(12));
    for (const float sample :
         {Limits::denorm_min(), 1e9f, Limits::max(), Limits::infinity(), Limits::quiet_NaN()}) {
        Channels input = music(3);
        // Writes to every seventh sample of the first block. The multiples of 7 are even and odd
        // in turn, so the sign alternates; the rest stays music.
        for (Signal& channel : input)
            for (size_t i = 0; i < kBlock; i += 7)
                channel[i] = i % 2 == 0 ? sample : -sample;
        // What comes out during the burst is not looked at; the call just must not throw.
        EXPECT_NO_THROW(host.process(input)) << sample;

        ASSERT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
        // The reset may start a fade again, so audibility is judged on the last of six blocks.
        const Channels output = host.process(music(6));
        EXPECT_TRUE(isFinite(output)) << sample;
        EXPECT_GT(peak(tail(output[0], kBlock)), 1e-3) << sample;
    }
}

// Unlike the test above, nothing calls reset here: the effect has to find its way back within the
// same call that brought the burst.
TEST_P(EveryEffect, RecoversByItselfFromSamplesThatAreNotAudio) {
    using Limits = std::numeric_limits<float>;
    // Counted from where the burst has come through the effect's delay.
    constexpr size_t kRecoveryBlocks = 3;
    constexpr size_t kCheckedBlocks = 4;
    struct Burst {
        float sample;
        bool isAudio; ///< Below 2^50 it is loud sound, not a fault, and nothing is reset.
    };
    // These meet +200 dB with as much gain reduction, and release it more slowly than the blocks looked at.
    const bool releasesSlowly =
        GetParam() == std::string("Brontavox") || GetParam() == std::string("peaklimiter_dsp");
    // The bound of 2^50 is about 1.1e15, so 1e10 counts as audio, at +200 dB, and 1e20 does not.
    for (const auto& [sample, isAudio] : {Burst{Limits::quiet_NaN(), false},
                                          {Limits::infinity(), false},
                                          {1e10f, true},
                                          {1e20f, false},
                                          {1e30f, false},
                                          {Limits::max(), false}})
        for (const int rate : {48000, 96000, 192000}) {
            SCOPED_TRACE(testing::Message() << sample << " at " << rate << " Hz");
            // Scales the block with the rate, so that it lasts equally long at each: four engine
            // blocks at 192000 Hz.
            const auto block = static_cast<size_t>(rate / 48000) * kBlock;
            TestHost host = start();
            host.prepare(rate, example.inputChannels);
            host.process(musicLike(example.inputChannels, 6 * block, rate));

            // The burst's own block, then the latency and the recovery time, both scaled by the
            // rate. With a latency of one engine block at 96000 Hz that is 2 + 2 * (1 + 3) = 10
            // engine blocks.
            const size_t settled = block + block / kBlock * (host.latency() + kRecoveryBlocks * kBlock);
            Channels input = musicLike(example.inputChannels, settled + kCheckedBlocks * block, rate);
            for (Signal& channel : input)
                for (size_t i = 0; i < block; i += 7)
                    channel[i] = i % 2 == 0 ? sample : -sample;
            // The buffers and pointers are made before counting starts, so only the effect's own
            // allocations would show.
            Channels output(example.tuning.outputChannels, Signal(input.front().size()));
            const std::vector<float*> source = pointers(input);
            std::vector<float*> destination = pointers(output);

            const AllocationCounter allocations;
            // Burst, recovery and checked blocks go through in one call, so recovering may not
            // allocate either.
            ASSERT_EQ(Zelvo_processBlock(host.handle(), source.data(), destination.data(),
                                         static_cast<int>(input.front().size())),
                      ZELVO_OK);
            EXPECT_EQ(allocations.count(), 0);
            for (const Signal& channel : output)
                EXPECT_TRUE(allFinite(tail(channel, kCheckedBlocks * block)));
            // Effects that release slowly are excused from being audible only after the loud burst
            // that is still audio. After the others the last block must be heard.
            if (!isAudio || !releasesSlowly) {
                EXPECT_GT(peak(tail(output[0], block)), 1e-3);
            }
        }
}

// Lists a group's own parameters before those of its subgroups, which gives each a fixed place in
// the list. String parameters are left out, as they have no minimum or maximum to try. The
// pointers stay owned by the tree.
void collectNumericParams(const ParamGroup& group, std::vector<Param*>& params) {
    for (int index = 0; index < group.getNumParams(); ++index)
        if (dynamic_cast<PluginParameters::StringParam*>(group.checkedParam(index)) == nullptr)
            params.push_back(group.checkedParam(index));
    for (int index = 0; index < group.getNumGroups(); ++index)
        collectNumericParams(*group.getGroup(index), params);
}

TEST_P(EveryEffect, EveryParameterAtItsLimitsGivesFiniteOutput) {
    // An effect with more parameters than this has several tried at a time, far apart in its tree.
    constexpr size_t kMaxRounds = 47;

    TestHost host = start();
    host.process(music(12));
    const Channels input = music(2);
    std::vector<Param*> params;
    collectNumericParams(host.processor(), params);

    // With 100 parameters, round 0 moves numbers 0, 47 and 94 together, and 47 rounds cover them
    // all. Up to 47 parameters, each is moved alone.
    for (size_t round = 0; round < std::min(params.size(), kMaxRounds); ++round)
        for (const float limit : {0.0f, 1.0f}) {
            std::vector<std::pair<Param*, float>> moved;
            juce::String names;
            for (size_t index = round; index < params.size(); index += kMaxRounds) {
                // The value is saved before the move, so that it can be put back after the render.
                moved.emplace_back(params[index], params[index]->getValue());
                names << params[index]->getXmlName() << " (#" << static_cast<int>(index) << ") ";
                params[index]->setValueFromUi(limit);
            }
            ASSERT_TRUE(isFinite(host.render(input)))
                << names << "at the " << (limit == 0 ? "minimum" : "maximum");
            // Puts the values back before the next limit is tried, so a failure points to the
            // parameters named in its message and not to earlier ones.
            for (const auto& [param, value] : moved)
                param->setValueFromUi(value);
        }
}

// Another preset is loaded in between, so the saved state has to bring back everything that preset
// changed. The state read afterwards must equal the saved one byte for byte.
TEST_P(EveryEffect, ItsStateComesBackAfterAnotherPreset) {
    TestHost host(example.tuning);
    host.prepare(48000, example.inputChannels);
    host.loadPreset("Main");
    const std::string state = host.state();

    host.loadPreset("Defaults");
    EXPECT_TRUE(isFinite(host.render(music(3))));
    ASSERT_EQ(Zelvo_setStateInformation(host.handle(), state.data(), static_cast<int>(state.size())),
              ZELVO_OK);
    EXPECT_EQ(host.state(), state);
    EXPECT_TRUE(isFinite(host.render(music(3))));
}

using EveryEffectThreaded = EveryEffect;

// This thread plays while two others load presets, read latency and state size, and switch or turn
// the volume. The alias gives the test a suite name of its own, by which it can be filtered.
TEST_P(EveryEffectThreaded, PlaysOnWhileTwoThreadsWorkTheControls) {
    constexpr int kRounds = 6;
    TestHost host = start();
    ZelvoObj* handle = host.handle();
    std::atomic<int> blocksPlayed = 0;
    // The playing loop runs until this reaches zero, so each control thread has to count itself
    // out as its last step.
    std::atomic<int> controlThreads = 2;

    // Relaxed, so that pacing the threads hides no race from the sanitizer.
    const auto control = [&](auto call) {
        for (int round = 0; round < kRounds; ++round) {
            // Round n waits until n + 1 blocks have been played, which spreads the control calls
            // over the playing instead of letting them finish before it starts.
            while (blocksPlayed.load(std::memory_order_relaxed) <= round)
                std::this_thread::yield();
            int size = 0;
            EXPECT_EQ(Zelvo_loadPreset(handle, round % 2), ZELVO_OK);
            EXPECT_EQ(call(round), ZELVO_OK);
            EXPECT_EQ(Zelvo_getLatency(handle, &size), ZELVO_OK);
            EXPECT_EQ(Zelvo_getStateInformationSize(handle, &size), ZELVO_OK);
        }
        controlThreads.fetch_sub(1, std::memory_order_relaxed);
    };
    // Both threads are declared after everything they refer to, so they are joined before any of
    // it is destroyed.
    const std::jthread enabling(control, [&](int round) { return Zelvo_setEnable(handle, round % 3); });
    const std::jthread turning(
        control, [&](int round) { return Zelvo_setVolume(handle, round % 3 == 1 ? 0.0f : 0.7f); });

    const Channels input = music(1);
    // The checks in the control threads don't end their loops early, so the count does reach zero
    // even after failures.
    while (controlThreads.load(std::memory_order_relaxed) > 0) {
        EXPECT_NO_THROW(EXPECT_TRUE(isFinite(host.process(input, 480))));
        blocksPlayed.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(
            std::chrono::microseconds(200)); // or the controls might never get the lock
    }
}

// ValuesIn copies the names, so the local vector may go out of scope.
auto registeredTypes() {
    std::vector<std::string> types;
    for (const juce::String& name : PluginRegistry::getTypeNames())
        types.push_back(name.toStdString());
    return testing::ValuesIn(types);
}

// Becomes the last part of the test's name, so a registered type may use only letters, digits and
// underscores, and no name twice.
std::string typeName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

INSTANTIATE_TEST_SUITE_P(, EveryEffect, registeredTypes(), typeName);
INSTANTIATE_TEST_SUITE_P(, EveryEffectThreaded, registeredTypes(), typeName);

} // namespace
