/*
 * Tests the processor base classes against a small fake module, so that pushes, latency, slicing,
 * failures and probes can be observed directly. Recorder holds the parameters and the record;
 * RecordingModule receives blobs through set_param and answers through get_param and get_info. An
 * edit travels from a path such as outer/inner/threshold into the record, is pushed to the module
 * as a blob and then shows in the latency. takePushes empties the log, so an expectation covers
 * just what happened since the previous one.
 */
#include "modules/base/RecordGroup.h"
#include "modules/base/StateProcessor.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/Parameters.h"
#include "zdsp/core/module_base.h"

#include <gmock/gmock.h>
#include <zdsp_safelimiter.nanopb.h>

#include <numeric>
#include <thread>

namespace zdsp {
namespace {

using namespace zelvo::test;
using testing::ElementsAre;
using Record = zdsp_safelimiter_state;

constexpr int kEnableBlob = 10;
constexpr int kStateBlob = 11;
constexpr int kLongBlob = 12;

/// Adds its right channel to its left, emits probes 0 and 3, and notes the blobs and slices that it gets.
struct RecordingModule : module_base<RecordingModule> {
    static constexpr std::int32_t k_module_id = 42;

    zdsp_status process(zdsp_io_buffer& io) {
        EXPECT_EQ(std::pair(io.num_channels, io.num_frames), std::pair(2, 256));
        zdsp_probe_emit_io(&probe, 0, &io);
        for (int i = 0; i < io.num_frames; ++i)
            io.channels[0][i] += io.channels[1][i];
        zdsp_probe_emit_io(&probe, 3, &io);
        return ZDSP_OK;
    }

    // The id is logged before the blob is checked, so refused pushes count too. A threshold above
    // 0 is refused although the parameter allows up to 16, which gives the tests a valid edit that
    // the module rejects.
    zdsp_status set_param(std::int32_t id, blob_view blob) {
        pushes.push_back(id);
        if (id == kEnableBlob)
            return read_enable(blob, enabled, ZDSP_ERR_CHANNELS);
        const auto record = decode<Record>(blob);
        if (!record || record->threshold_dB > 0)
            return ZDSP_ERR_CHANNELS;
        state = *record;
        return ZDSP_OK;
    }

    zdsp_status get_param(std::int32_t id, blob_writer out) const {
        if (id == kEnableBlob)
            return out.write_word(enabled, ZDSP_ERR_CHANNELS);
        if (id == kLongBlob)
            return out.write_bytes(std::string(200, 'x').data(), 200, ZDSP_ERR_CHANNELS);
        return id == kStateBlob ? out.encode(state, 10) : ZDSP_ERR_UNKNOWN_PARAM;
    }

    // The two latencies add up: the default threshold of -5 gives 5 + 100 = 105, and -8 gives 108.
    // A disabled module reports none.
    zdsp_processing_info get_info() const {
        if (!enabled)
            return {};
        return {uniform_latency(static_cast<int>(-state.threshold_dB), 2), false, uniform_latency(100, 2)};
    }

    // Only the destructor runs here, because binding built the object with placement new in memory
    // that it does not own.
    void close() { std::destroy_at(this); }

    std::vector<int> pushes;
    bool enabled = false;
    Record state{0, -5};
};

ModuleBinding binding(int stateBlob = kStateBlob) {
    const auto init = [](void* memory) {
        new (memory) RecordingModule;
        return ZDSP_OK;
    };
    return {"Recorder", {[] { return sizeof(RecordingModule); }, init}, kEnableBlob, stateBlob};
}

struct Inner : RecordGroup<Record> {
    using RecordGroup::RecordGroup;
    void declareParams() override { addFloatParam(0, "threshold", record_.threshold_dB, -16.0f, 16.0f); }
};

struct Outer : RecordGroup<Record> {
    using RecordGroup::RecordGroup;
    void declareParams() override { addGroup(0, inner); }
    Inner inner{"inner", record_};
};

struct Recorder : StateProcessor<Record> {
    explicit Recorder(const ModuleBinding& module = binding())
        : StateProcessor(nullptr, module, {.read = "unreadable", .push = "refused"}) {
        // This has to wait for the constructor body: declareParams is virtual and uses outer,
        // which is initialised after the base class.
        buildParameterIndex();
    }

    void declareParams() override {
        addBoolParam(kEnabled, "enabled", enabled_);
        addGroup(0, outer);
    }

    RecordingModule& module() const { return RecordingModule::from(getModule()); }
    std::vector<int> takePushes() const { return std::exchange(module().pushes, {}); }

    /// Processes channels that each count up from 1.
    juce::AudioBuffer<float> play(int inputs, int outputs, int frames) {
        setPlayConfigDetails(inputs, outputs, 48000, frames);
        prepareToPlay(48000, frames);
        // At least one channel is allocated, so the case with no inputs and no outputs still has
        // samples to compare.
        juce::AudioBuffer<float> buffer(std::max({inputs, outputs, 1}), frames);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            std::iota(buffer.getWritePointer(channel), buffer.getWritePointer(channel) + frames, 1.0f);
        juce::MidiBuffer midi;
        // Counting starts after the buffers are built, so it covers processBlock alone, which must
        // not allocate.
        const AllocationCounter allocations;
        processBlock(buffer, midi);
        EXPECT_EQ(allocations.count(), 0);
        return buffer;
    }

    Outer outer{"outer", state_};
};

struct ProbeCounter : ProbeListener {
    void onProbe(int probeId, const zdsp_probe_buffer*) override { ++counts.at(probeId); }
    std::array<int, 4> counts{};
};

TEST(ModuleProcessor, ProcessesWholeSlicesOfMonoAndStereoOnly) {
    // The module adds two equal ramps, hence a gain of 2, and mono reaches it as two channels as
    // well. 1000 frames are not a multiple of 256 and pass unchanged, as does the case without
    // channels; three channels, or mono in with stereo out, give silence.
    const struct {
        int inputs, outputs, frames;
        float gain;
    } cases[] = {{2, 2, 1024, 2}, {1, 1, 1024, 2}, {2, 2, 1000, 1},
                 {0, 0, 256, 1},  {3, 3, 256, 0},  {1, 2, 256, 0}};
    for (const auto& [inputs, outputs, frames, gain] : cases) {
        const auto output = Recorder().play(inputs, outputs, frames);
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(output.getSample(0, i), gain * static_cast<float>(i + 1))
                << inputs << " in, " << frames;
    }
}

TEST(ModuleProcessor, EachKindOfChangePushesItsOwnBlobAndTheLatencyFollows) {
    Recorder processor;
    EXPECT_THAT(processor.takePushes(), ElementsAre(kEnableBlob));
    EXPECT_EQ(processor.getLatencySamples(), 105);

    setParam(processor, "outer/inner/threshold", -8);
    EXPECT_THAT(processor.takePushes(), ElementsAre(kStateBlob));
    EXPECT_EQ(processor.getLatencySamples(), 108);

    setParam(processor, "enabled", 0);
    EXPECT_THAT(processor.takePushes(), ElementsAre(kEnableBlob));
    EXPECT_EQ(processor.getLatencySamples(), 0);

    // Values left out of the XML return to their defaults, so the threshold goes from -8 to -5,
    // the switch comes back on and both blobs are pushed.
    loadXml(processor, "<p><outer><inner/></outer></p>");
    EXPECT_THAT(processor.takePushes(), ElementsAre(kEnableBlob, kStateBlob));
    EXPECT_EQ(processor.getLatencySamples(), 105);

    processor.setVolumeLevel(-60.0f);
    EXPECT_FALSE(processor.module().enabled);
}

TEST(ModuleProcessor, FailuresThrow) {
    using testing::StrEq, testing::ThrowsMessage;
    // The module knows no blob 99, so reading its state fails and the message for reading is
    // thrown.
    EXPECT_THAT([] { Recorder(binding(99)); }, ThrowsMessage<std::runtime_error>(StrEq("unreadable")));
    EXPECT_THROW(Recorder({"Broken", {[] { return 8; }, [](void*) { return ZDSP_ERR_CODEC; }}}),
                 std::runtime_error);

    Recorder processor;
    EXPECT_THAT([&] { setParam(processor, "outer/inner/threshold", 8); },
                ThrowsMessage<std::runtime_error>(StrEq("refused")));
}

TEST(ModuleProcessor, ExportsEachBlobOnceAsAZipEntry) {
    // With one id for both roles the defaults hold a single blob, 10; adding 12 below makes the
    // two zip entries.
    struct OneBlob : Processor {
        OneBlob() : Processor(nullptr, binding(kEnableBlob)) {}
        void declareParams() override {}
    } processor;
    ResourceMap resources;
    processor.getDefaultResources(resources);
    EXPECT_TRUE(processor.getDefaultResource(resources, kLongBlob));
    EXPECT_FALSE(processor.getDefaultResource(resources, 99));
    // defaults/12 is already in the map, and a second resource of the same name is an error, as is
    // an empty name.
    EXPECT_THROW(addDefaultsResource(resources, kLongBlob, std::string()), std::runtime_error);
    EXPECT_THROW(addResource(resources, "", std::string()), std::runtime_error);
    EXPECT_THAT(resources["defaults/10"], ElementsAre(1, 0, 0, 0));

    juce::ZipFile::Builder builder;
    addResourcesToZip(resources, builder, "m/");
    juce::MemoryOutputStream archive;
    ASSERT_TRUE(builder.writeToStream(archive, nullptr));
    juce::MemoryInputStream input(archive.getMemoryBlock());
    juce::ZipFile zip(input);
    ASSERT_EQ(zip.getNumEntries(), 2);
    EXPECT_EQ(zip.getEntry(1)->filename, "m/defaults/12");
    const std::unique_ptr<juce::InputStream> entry(zip.createStreamForEntry(1));
    EXPECT_EQ(entry->readString().toStdString(), std::string(200, 'x'));
}

TEST(ModuleProcessor, RoutesProbesByListenerAndId) {
    Recorder processor;
    ProbeCounter first, second;
    // 512 frames make two slices, so a count of 2 shows that adding id 0 twice still delivers each
    // emission once. The module never emits 2.
    for (const int id : {0, 0, 2, 3})
        processor.addProbe(&first, id);
    processor.addProbe(&second, 0);
    processor.addProbe(&second, 3);
    processor.play(2, 2, 512);

    processor.removeProbes(&first);
    processor.removeProbe(&second, 0);
    processor.play(2, 2, 256);
    EXPECT_THAT(first.counts, ElementsAre(2, 0, 0, 2));
    EXPECT_THAT(second.counts, ElementsAre(2, 0, 0, 3));
}

TEST(ModuleProcessorThreaded, ListenersMayComeAndGoWhileAudioRuns) {
    Recorder processor;
    std::thread observer([&] {
        for (int round = 0; round < 200; ++round) {
            ProbeCounter shortLived;
            processor.addProbe(&shortLived, 0);
            // The listener is destroyed right after this returns, so removal must not leave the
            // audio thread with a call on it still under way.
            processor.removeProbes(&shortLived);
        }
    });
    for (int round = 0; round < 50; ++round)
        EXPECT_EQ(processor.play(2, 2, 1024).getSample(0, 0), 2.0f);
    observer.join();
}

} // namespace
} // namespace zdsp
