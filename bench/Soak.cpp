/// A host's day: an hour of audio through each configuration of a document, in blocks of random sizes, with
/// rate changes, presets, controls and crossfades at random. Every call must succeed, the output must stay
/// finite and audible, and the heap must not grow. The same arguments give the same day.
///
/// Usage: soak DOCUMENT [MINUTES [CONFIGURATION]]

#include "bench/Heap.h"
#include "support/Log.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/host/Examples.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace {

using namespace zelvo::bench;
using namespace zelvo::test;

// The largest block that `prepare` announces, and so the size of each output channel and of the
// spare tail behind the music.
constexpr int kMaxFrames = 4096;
constexpr size_t kMusicFrames = 96000;
// A mean: gaps are drawn evenly from 0 to 1.4 seconds, which gives some 86 events a minute.
constexpr double kSecondsBetweenEvents = 0.7;

/// The allocator rounds a block up by more or less, depending on where it finds room.
constexpr long kHeapToleranceBytes = 16384;

// The exception ends the whole soak; `main` prints its text and returns 1.
void require(bool condition, const char* what) {
    if (!condition)
        throw std::runtime_error(what);
}

// One configuration's run. `playMinute` alternates stretches of blocks with random events, and
// every draw comes from `random_`, which keeps its default seed, so adding or reordering a draw
// changes everything after it.
class Day {
public:
    explicit Day(int configuration)
        : configuration_(configuration), info_(*Zelvo_enumConfigurations(configuration)),
          output_(info_.numOutputChannels, Signal(kMaxFrames)) {
        // Done in the body because `create` draws from `random_` and reads `rate_` and
        // `inputChannels_`, which are declared after `configuration_` and must be initialised
        // first.
        zelvo_ = create();
    }

    /// Leaves the instance in the same state every time, so that the heap can be compared.
    void playMinute() {
        minutePeak_ = 0;
        // Minutes are counted in audio time, which `playBlock` advances, not by the wall clock.
        // The last stretch or crossfade may run past the end.
        for (const double end = seconds_ + 60; seconds_ < end;) {
            for (const double next = seconds_ + uniform(0, 2 * kSecondsBetweenEvents); seconds_ < next;)
                playBlock([&](const void* input, void* output, int frames) {
                    require(Zelvo_processBlock(zelvo_.get(), input, output, frames) == ZELVO_OK,
                            "a block failed");
                });
            // Every other minute keeps its instance, so that a leak inside one has time to show.
            act(minutes_ % 2 == 1);
        }
        ++minutes_;
        // Judged over the whole minute, since pauses and a volume of zero make shorter silences
        // normal.
        require(minutePeak_ > 0.01, "a whole minute was silent");
        peak_ = std::max(peak_, minutePeak_);

        require(Zelvo_releaseResources(zelvo_.get()) == ZELVO_OK, "releasing failed");
        // `prepare` reads these members, so they go back to their first values before the call.
        rate_ = 48000;
        inputChannels_ = 2;
        prepare(zelvo_.get(), 0);
    }

    // Prints one table row; its fields must keep the order of the heading in `main`.
    void report(long moreAllocations, long moreBytes) const {
        std::printf("| %s | %d | %ld | %d | %d | %d | %d | %.2f | %+ld | %+ld |\n", info_.name, minutes_,
                    blocks_, streams_, presets_, controls_, crossfades_, peak_, moreAllocations, moreBytes);
    }

private:
    using Instance = std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)>;

    // Gives 0 to `count` - 1, so `count` must be above zero.
    int below(int count) { return static_cast<int>(random_() % count); }
    float uniform(float low, float high) { return std::uniform_real_distribution(low, high)(random_); }

    Instance create() {
        ZelvoObj* handle = nullptr;
        require(Zelvo_create(&handle, configuration_) == ZELVO_OK, "creating failed");
        // Takes ownership before preparing, so that the handle is destroyed if `prepare` throws.
        Instance instance(handle, Zelvo_destroy);
        prepare(handle, below(info_.numPresets));
        return instance;
    }

    // Uses the current rate and input channels, so an instance made for a crossfade matches the
    // stream of the one it replaces.
    void prepare(ZelvoObj* handle, int preset) const {
        constexpr int kFormat = ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR;
        require(Zelvo_prepareToPlay(handle, rate_, inputChannels_, kMaxFrames, kFormat, kFormat, preset) ==
                    ZELVO_OK,
                "preparing failed");
    }

    /// Short blocks are as likely as long ones.
    template <class Process>
    void playBlock(Process process) {
        // The limit is halved up to seven times before the length is drawn: a shift of 0 allows 0
        // to 4096 frames, a shift of 7 only 0 to 32. Empty blocks do occur.
        const int frames = below((kMaxFrames >> below(8)) + 1);
        Channels& source = paused_ ? silence_ : music_;
        process(pointers(source, position_).data(), pointers(output_).data(), frames);
        for (const Signal& channel : output_) {
            // Only the frames just written are checked; the rest of the buffer still holds earlier
            // blocks.
            const Samples written(channel.data(), frames);
            require(allFinite(written), "the output is not finite");
            minutePeak_ = std::max(minutePeak_, peak(written));
        }
        // A block may start at frame 95999 and read on into the spare tail. From 95000, a block of
        // 4096 frames leaves the next one at 3096.
        position_ = (position_ + frames) % kMusicFrames;
        seconds_ += static_cast<double>(frames) / rate_;
        ++blocks_;
    }

    void act(bool mayReplaceInstance) {
        // Out of ten draws on average, one changes the stream, one crossfades, two load a preset
        // and six work a control.
        const int choice = below(10);
        if (choice == 0) {
            changeStream();
        } else if (choice == 1) {
            crossfade(mayReplaceInstance);
        } else if (choice <= 3) {
            require(Zelvo_loadPreset(zelvo_.get(), below(info_.numPresets)) == ZELVO_OK, "a preset failed");
            ++presets_;
        } else {
            const ZelvoErrorCode result = workControl(zelvo_.get());
            // A configuration may lack what a control acts on, so that answer passes; any other
            // error ends the run.
            require(result == ZELVO_OK || result == ZELVO_ERROR_NOT_AVAILABLE, "a control failed");
            ++controls_;
        }
    }

    // Prepares the running instance again without releasing it first, and keeps its preset.
    void changeStream() {
        rate_ = info_.sampleRates[below(info_.numSampleRates)];
        inputChannels_ = info_.inputChannelCounts[below(info_.numInputChannelCounts)];
        prepare(zelvo_.get(), ZELVO_KEEP_PRESET);
        ++streams_;
    }

    ZelvoErrorCode workControl(ZelvoObj* handle) {
        switch (below(8)) {
        case 0:
        case 1:
            return Zelvo_setVolume(handle, below(10) == 0 ? 0.0f : uniform(0.01f, 1));
        case 2:
        case 3:
            return Zelvo_setEnable(handle, below(3));
        case 4:
            return Zelvo_reset(handle);
        case 5:
            return Zelvo_MultiBandEQ_setLevel(handle, below(7), uniform(-12, 12));
        case 6:
            // A configuration without this meta parameter refuses it, as it should.
            Zelvo_setParameter(handle, below(5), uniform(-1, 1));
            return ZELVO_OK;
        default:
            // Swaps only the input for silence, so the effects go on running and play out their
            // tails.
            paused_ = below(4) == 0;
            return ZELVO_OK;
        }
    }

    /// To a new instance, or to the unprocessed signal and back.
    void crossfade(bool toNewInstance) {
        // A null instance stands for the unprocessed signal.
        Instance next = toNewInstance ? create() : Instance(nullptr, Zelvo_destroy);
        zelvort_crossfade_state* fade = nullptr;
        require(zelvort_crossfade_init(&fade, zelvo_.get(), next.get(), kMaxFrames) == ZELVORT_DONE,
                "a crossfade was refused");
        finish(fade);
        if (toNewInstance) {
            // The old instance moves into `next` and is destroyed on return, after the fade that
            // refers to it has been freed.
            std::swap(zelvo_, next);
        } else {
            require(zelvort_crossfade_reinit(fade, zelvo_.get()) == ZELVORT_DONE, "turning back was refused");
            finish(fade);
        }
        zelvort_crossfade_free(fade);
        ++crossfades_;
    }

    // Fades through `playBlock`, so the output checks, the position and the clock cover these
    // blocks too. Any result but `ZELVORT_FADING` ends the loop, and only `ZELVORT_FINISHED` is
    // accepted.
    void finish(zelvort_crossfade_state* fade) {
        int result = ZELVORT_FADING;
        while (result == ZELVORT_FADING)
            playBlock([&](const void* input, void* output, int frames) {
                result = zelvort_crossfade(fade, input, output, frames);
            });
        require(result == ZELVORT_FINISHED, "a crossfade failed");
    }

    const int configuration_;
    const ZelvoConfigurationInfo& info_;
    std::mt19937 random_;
    Instance zelvo_{nullptr, Zelvo_destroy};
    int rate_ = 48000;
    int inputChannels_ = 2;

    // Takes the last count listed as the largest, since streams of every width read from these
    // channels.
    Channels music_ =
        musicLike(info_.inputChannelCounts[info_.numInputChannelCounts - 1], kMusicFrames + kMaxFrames);
    Channels silence_{music_.size(), Signal(kMusicFrames + kMaxFrames)};
    Channels output_;
    size_t position_ = 0;
    bool paused_ = false;

    double seconds_ = 0, minutePeak_ = 0, peak_ = 0;
    long blocks_ = 0;
    int minutes_ = 0, streams_ = 0, presets_ = 0, controls_ = 0, crossfades_ = 0;
};

/// From the largest value in the first quarter of the day to the largest in the last.
long growthOf(const std::vector<long>& byMinute) {
    // Rounds up, so a quarter is never empty: 60 minutes give 15, 5 give 2, and a single minute is
    // compared with itself, which gives 0.
    const auto quarter = (std::ssize(byMinute) + 3) / 4;
    return *std::max_element(byMinute.end() - quarter, byMinute.end()) -
           *std::max_element(byMinute.begin(), byMinute.begin() + quarter);
}

void soak(int configuration, int minutes) {
    // Sized in full before the counter starts, so that storing the results adds nothing to what is
    // measured.
    std::vector<long> allocations(minutes), bytes(minutes);
    const AllocationCounter counter;
    Day day(configuration);
    for (int minute = 0; minute < minutes; ++minute) {
        day.playMinute();
        allocations[minute] = counter.unreleased();
        bytes[minute] = static_cast<long>(heapInUse());
    }
    // The row comes before the check, so the figures are printed even when the heap has grown.
    // Live allocations may not grow at all; bytes have the allocator's tolerance.
    day.report(growthOf(allocations), growthOf(bytes));
    require(growthOf(allocations) <= 0 && growthOf(bytes) <= kHeapToleranceBytes, "the heap has grown");
}

} // namespace

int main(int argc, char** argv) try {
    require(argc >= 2 && argc <= 4, "usage: soak DOCUMENT [MINUTES [CONFIGURATION]]");
    const int minutes = argc > 2 ? std::stoi(argv[2]) : 60;
    require(minutes > 0, "there is no time to play");
    // Passes on errors alone, and is set before the document loads so that loading is filtered
    // too.
    logSink = [](void* context, int level, const char* text) {
        return level >= kLogError ? androidLogSink(context, level, text) : 0;
    };
    require(Zelvo_initialize(argv[1]) == ZELVO_OK, "the document does not load");
    // Names can be looked up only once the document is loaded. Without a name this stays -1, which
    // selects every configuration.
    const int only = argc > 3 ? Zelvo_getConfigIndexFromName(argv[3]) : -1;
    require(argc <= 3 || only >= 0, "there is no such configuration");

    std::puts("| Configuration | Minutes | Blocks | Stream changes | Presets | Controls | Crossfades | Peak "
              "| Live allocations | Heap bytes |\n|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|");
    for (int index = 0; index < Zelvo_getNumberOfConfigurations(); ++index)
        if (only < 0 || index == only)
            soak(index, minutes);
} catch (const std::exception& error) {
    std::fprintf(stderr, "soak: %s\n", error.what());
    return 1;
}
