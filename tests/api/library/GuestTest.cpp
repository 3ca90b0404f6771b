/// The shared library leaves the process that loads it as it found it.

#include "tests/support/AllocationCounter.h"
#include "tests/support/Signals.h"
#include "zelvo/zelvo.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fpu_control.h>

#include <cfenv>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

/// Calls the library's function of that name, with the type that the header gives it.
#define CALL(function, ...) call<decltype(function)>(#function __VA_OPT__(, ) __VA_ARGS__)

namespace {

using namespace zelvo::test;

/// Rounding, flushing and exception masks; not the flags that arithmetic raises.
std::uint64_t floatingPointMode() {
    // Both control registers belong to the calling thread, so a call that changed the mode on some
    // other thread would not show here.
    fpu_control_t word = 0;
    _FPU_GETCW(word);
#if defined(__SSE__)
    // The x87 control word fills the upper 32 bits and MXCSR the lower 32. The sticky exception
    // flags are masked out of MXCSR because an ordinary inexact addition raises them, which would
    // look like a changed mode.
    return std::uint64_t{word} << 32 | (_mm_getcsr() & ~_MM_EXCEPT_MASK);
#else
    // The mask includes bit 24, the bit that flushSubnormals() sets, and drops the low eight bits.
    return word & 0x07F79F00;
#endif
}

// Affects the calling thread until the environment is restored, so the test that calls this has to
// save the environment first.
void flushSubnormals() {
#if defined(__SSE__)
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
#else
    fpu_control_t word = 0;
    _FPU_GETCW(word);
    // The shift binds tighter than the or, so bit 24 is added to the word just read and the
    // rounding mode set earlier stays.
    _FPU_SETCW(word | 1U << 24);
#endif
}

// Each entry of /proc/self/task is one thread of this process. The iterator can be walked once, so
// the distance is found by stepping through the directory up to the default-constructed end
// iterator.
std::ptrdiff_t numThreads() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

/// One stay of the library in this process. Loading, every call and unloading must keep the floating-point
/// mode and the number of threads.
class Visit {
public:
    // A failed dlopen() throws from the constructor, so the destructor does not run and dlclose()
    // never gets a null handle.
    Visit() : library_(dlopen(ZELVO_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {
        if (library_ == nullptr)
            throw std::runtime_error(dlerror());
        // Checked before the first call, so a trace left by the library's static initialisers is
        // blamed on loading and not on Zelvo_initialize.
        expectNoTrace("dlopen");
        EXPECT_EQ(CALL(Zelvo_initialize, ZELVO_PHONE_DOCUMENT), ZELVO_OK);
    }
    // A copy would close the same handle a second time.
    Visit(const Visit&) = delete;
    ~Visit() {
        // The members outlive the destructor's body, so the values recorded before loading are
        // still there to compare with after the unload.
        dlclose(library_);
        expectNoTrace("dlclose");
    }

    /// Returns the last block.
    Signal playEveryConfiguration() {
        // With no configurations the loop is skipped and the result is the initial copy of the
        // noise.
        const int count = CALL(Zelvo_getNumberOfConfigurations);
        for (int index = 0; index < count; ++index) {
            const ZelvoConfigurationInfo* info = CALL(Zelvo_enumConfigurations, index);
            // The index goes out as a name and comes back through the lookup, so both functions
            // are exercised with a name that is known to exist. zelvo_ is overwritten in each
            // round, which is why the round also destroys it.
            EXPECT_EQ(CALL(Zelvo_create, &zelvo_, CALL(Zelvo_getConfigIndexFromName, info->name)), ZELVO_OK);
            EXPECT_EQ(CALL(Zelvo_prepareToPlay, zelvo_, 48000, 2, kFrames, kFormat, kFormat, 0), ZELVO_OK);
            workControls();
            workEqualizer();
            workFilters();
            crossfade();
            EXPECT_EQ(CALL(Zelvo_reset, zelvo_), ZELVO_OK);
            // What this block leaves in output_ is the result for the configuration, replacing
            // what crossfade() wrote there. The tests compare it exactly between two loads, so the
            // calls before it must stay the same from visit to visit.
            EXPECT_EQ(CALL(Zelvo_processBlock, zelvo_, input_.data(), output_.data(), kFrames), ZELVO_OK);
            CALL(Zelvo_releaseResources, zelvo_);
            CALL(Zelvo_destroy, zelvo_);
        }
        return output_;
    }

    const std::set<std::string>& functionsCalled() const { return called_; }

private:
    static constexpr int kFrames = 4096;
    static constexpr int kFormat = ZELVO_FORMAT_FLOAT;

    // Function is a plain function type taken from the header by decltype, which needs no link to
    // the library; the address comes from the handle alone. The name is recorded, the function
    // runs, and the process is compared with its state before loading.
    template <class Function, class... Arguments>
    auto call(const char* name, Arguments... arguments) -> std::invoke_result_t<Function, Arguments...> {
        // The lookup asks for the symbol version "zelvo", so a function exported without that
        // version counts as absent and throws.
        auto* function = reinterpret_cast<Function*>(dlvsym(library_, name, "zelvo"));
        if (function == nullptr)
            throw std::runtime_error(dlerror());
        called_.insert(name);
        // A void result cannot be stored, hence two branches. In the other one the result is held
        // in a variable so that the check runs before returning.
        if constexpr (std::is_void_v<decltype(function(arguments...))>) {
            function(arguments...);
            expectNoTrace(name);
        } else {
            const auto result = function(arguments...);
            expectNoTrace(name);
            return result;
        }
    }

    // Compares with the state before dlopen(), not with the state before the latest call. A
    // lasting change therefore fails at later calls too, and the first failure names the culprit.
    void expectNoTrace(const char* name) const {
        EXPECT_EQ(floatingPointMode(), mode_) << name;
        EXPECT_EQ(numThreads(), threads_) << name;
    }

    // Only the status of the last call is checked; the others are made for the trace check inside
    // call(). number_ carries the preset index from the lookup to the load, so those two must stay
    // adjacent.
    void workControls() {
        CALL(Zelvo_getPresetIndexFromName, zelvo_, "Music", &number_);
        CALL(Zelvo_loadPreset, zelvo_, number_);
        CALL(Zelvo_getLoadedPreset, zelvo_, &number_);
        CALL(Zelvo_getLatency, zelvo_, &number_);
        CALL(Zelvo_setEnable, zelvo_, 1);
        CALL(Zelvo_getEnable, zelvo_, &number_);
        CALL(Zelvo_setVolume, zelvo_, 0.5f);
        CALL(Zelvo_getVolume, zelvo_, &level_);
        CALL(Zelvo_setParameter, zelvo_, 4, 0.5f);
        CALL(Zelvo_startDataDump, zelvo_);
        CALL(Zelvo_FadePlugin_doFadeOut, zelvo_, 10.0f);
        CALL(Zelvo_FadePlugin_doFadeIn, zelvo_, 10.0f);
        CALL(Zelvo_Brontavox_setEnable, zelvo_, 1);
        CALL(Zelvo_Brontavox_getEnable, zelvo_, &number_);

        // The size must be asked for first: it sets the length of the buffer and is passed again
        // with both transfers, so nothing may overwrite number_ in between.
        CALL(Zelvo_getStateInformationSize, zelvo_, &number_);
        std::string state(number_, '\0');
        CALL(Zelvo_getStateInformation, zelvo_, state.data(), number_);
        EXPECT_EQ(CALL(Zelvo_setStateInformation, zelvo_, state.data(), number_), ZELVO_OK);
    }

    // number_, level_ and name_ are scratch space here, overwritten from call to call.
    void workEqualizer() {
        unsigned frequency = 0;
        CALL(Zelvo_MultiBandEQ_setEnable, zelvo_, 1);
        CALL(Zelvo_MultiBandEQ_getEnable, zelvo_, &number_);
        CALL(Zelvo_MultiBandEQ_getNumberOfPresets, zelvo_, &number_);
        CALL(Zelvo_MultiBandEQ_enumPresets, zelvo_, 0, name_, int{sizeof name_});
        CALL(Zelvo_MultiBandEQ_loadPreset, zelvo_, 0);
        CALL(Zelvo_MultiBandEQ_getLoadedPreset, zelvo_, &number_);
        CALL(Zelvo_MultiBandEQ_zeroAllBands, zelvo_);
        CALL(Zelvo_MultiBandEQ_setLevel, zelvo_, 1, 3.0f);
        CALL(Zelvo_MultiBandEQ_getLevel, zelvo_, 1, &level_);
        CALL(Zelvo_MultiBandEQ_getMinLevel, zelvo_, &level_);
        CALL(Zelvo_MultiBandEQ_getMaxLevel, zelvo_, &level_);
        CALL(Zelvo_MultiBandEQ_getNumberOfBands, zelvo_, &number_);
        CALL(Zelvo_MultiBandEQ_getBandCenterFrequency, zelvo_, 1, &frequency);
    }

    void workFilters() {
        CALL(Zelvo_Sonvale_setEnable, zelvo_, 1);
        CALL(Zelvo_Sonvale_getEnable, zelvo_, &number_);
        CALL(Zelvo_Sonvale_getNumberOfFilters, zelvo_, &number_);
        CALL(Zelvo_Sonvale_enumFilters, zelvo_, 0, name_, int{sizeof name_});
        CALL(Zelvo_Sonvale_loadFilter, zelvo_, 0);
        CALL(Zelvo_Sonvale_getLoadedFilter, zelvo_, &number_);
        // These bytes do not decipher, so an exception passes through the library.
        EXPECT_NE(CALL(Zelvo_Sonvale_loadCustomFilter, zelvo_, int{sizeof name_}, name_), ZELVO_OK);
        CALL(Zelvo_MIMOConvolver_setEnable, zelvo_, 1);
        CALL(Zelvo_SFX_setEnable, zelvo_, 1);
        CALL(Zelvo_SFX_getEnable, zelvo_, &number_);
        CALL(Zelvo_SFX_getNumberOfPresets, zelvo_, &number_);
        CALL(Zelvo_SFX_enumPresets, zelvo_, 0, name_, int{sizeof name_});
        CALL(Zelvo_SFX_loadPreset, zelvo_, 0);
        CALL(Zelvo_SFX_getLoadedPreset, zelvo_, &number_);
    }

    void crossfade() {
        zelvort_crossfade_state* fade = nullptr;
        // On failure ASSERT_EQ leaves this helper only, which keeps the null state from the calls
        // below while playEveryConfiguration() continues.
        ASSERT_EQ(CALL(zelvort_crossfade_init, &fade, zelvo_, nullptr, kFrames), ZELVORT_DONE);
        EXPECT_EQ(CALL(zelvort_crossfade, fade, input_.data(), output_.data(), kFrames), ZELVORT_FADING);
        CALL(zelvort_crossfade_reinit, fade, zelvo_);
        CALL(zelvort_crossfade_free, fade);
        CALL(zelvort_apply_gain_ramp, nullptr, input_.data(), output_.data(), kFormat, kFormat, 2, kFrames,
             0.0f, 1.0f);
    }

    // Declared ahead of library_ on purpose: members are initialised in declaration order, so mode
    // and thread count are taken before dlopen() runs.
    const std::uint64_t mode_ = floatingPointMode();
    const std::ptrdiff_t threads_ = numThreads();
    void* library_;
    std::set<std::string> called_;

    ZelvoObj* zelvo_ = nullptr;
    // Two interleaved channels of 4096 frames make 8192 samples, the size that the block calls
    // rely on.
    const Signal input_ = noise(size_t{2} * kFrames, 0.25);
    Signal output_ = input_;
    int number_ = 0;
    float level_ = 0;
    char name_[64] = {};
};

// Rounding toward zero together with flushing differs from the default mode, so a library that
// resets the mode to its default is caught as well as one that sets its own.
TEST(SharedLibrary, NoCallStartsAThreadOrChangesAnUnusualFloatingPointMode) {
    std::fenv_t usual;
    std::fegetenv(&usual);
    std::fesetround(FE_TOWARDZERO);
    flushSubnormals();
    {
        // The inner scope ends the visit, and with it the check after dlclose(), while the unusual
        // mode is still in force.
        Visit visit;
        visit.playEveryConfiguration();

        std::ifstream list(ZELVO_EXPORTED_FUNCTIONS);
        // Equality works both ways: an exported function that was not called fails, and so does a
        // called one that is not listed. The names are split at white space, and order does not
        // matter.
        EXPECT_EQ(visit.functionsCalled(), std::set(std::istream_iterator<std::string>(list), {}));
    }
    std::fesetenv(&usual);
}

TEST(SharedLibrary, UnloadsWholeAndLoadsAgainWithoutLeaking) {
    // The first visit also brings in the libraries that it depends on, and those stay.
    const Signal expected = Visit().playEveryConfiguration();
    // Without this, two silent outputs would pass the comparison below.
    ASSERT_GT(peak(expected), 0.01);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so null proves that
    // closing it really removed it.
    ASSERT_EQ(dlopen(ZELVO_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is still resident";
    EXPECT_TRUE(Visit().playEveryConfiguration() == expected);

    // By now the dynamic linker's own tables have stopped growing, but they still alternate between two
    // sizes.
    const AllocationCounter allocations;
    // Each temporary is unloaded at the end of its statement. Two visits bring tables that
    // alternate between two sizes back to the size they had when counting began.
    Visit().playEveryConfiguration();
    Visit().playEveryConfiguration();
    // Shows that the counter sees the allocations made during the visits; otherwise zero
    // unreleased blocks would prove nothing.
    EXPECT_GT(allocations.count(), 1000);
    EXPECT_EQ(allocations.unreleased(), 0);
}

} // namespace
