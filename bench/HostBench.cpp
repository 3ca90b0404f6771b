/// What a host feels besides the average load: the start, the memory, the evenness of the blocks, and how
/// long a block is held up while another thread loads presets and filters. 48 kHz, through the C interface.

#include "api/ZelvoObj.h"
#include "bench/Heap.h"
#include "bench/Player.h"
#include "bench/Work.h"
#include "config/Configuration.h"
#include "engine/PluginRegistry.h"

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <thread>

namespace {

using namespace zelvo::bench;
using namespace zelvo::test;

double nowMs(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

/// One thread's dealings with the watched lock.
struct LockRecord {
    double longestWaitMs = 0; ///< By the wall clock, so it includes the time that the holder was preempted.
    double longestHoldMs = 0; ///< In the thread's CPU time, which other programs do not lengthen.
    double takenAtMs = 0;
    int depth = 0;
};

std::atomic<const void*> watchedLock = nullptr;
thread_local LockRecord lockRecord;

} // namespace

// The linker sends the library's locking here.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" {
int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
int __real_pthread_mutex_unlock(pthread_mutex_t* mutex);

int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
    if (mutex != watchedLock || lockRecord.depth++ > 0)
        return __real_pthread_mutex_lock(mutex);
    const double askedAtMs = nowMs(CLOCK_MONOTONIC);
    const int result = __real_pthread_mutex_lock(mutex);
    lockRecord.longestWaitMs = std::max(lockRecord.longestWaitMs, nowMs(CLOCK_MONOTONIC) - askedAtMs);
    lockRecord.takenAtMs = nowMs(CLOCK_THREAD_CPUTIME_ID);
    return result;
}

int __wrap_pthread_mutex_unlock(pthread_mutex_t* mutex) {
    if (mutex == watchedLock && --lockRecord.depth == 0)
        lockRecord.longestHoldMs =
            std::max(lockRecord.longestHoldMs, nowMs(CLOCK_THREAD_CPUTIME_ID) - lockRecord.takenAtMs);
    return __real_pthread_mutex_unlock(mutex);
}
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

/// Only the first start of a process validates the key, so run each of these in a process of its own.
void start(benchmark::State& state, const std::string& configuration) {
    constexpr double kMebibyte = 1 << 20;
    Signal audio = noise(size_t{2} * kBlock);
    for ([[maybe_unused]] auto iteration : state) {
        const size_t heapAtFirst = heapInUse();
        size_t heapWithDocument = 0;
        const double startMs = nowMs(CLOCK_MONOTONIC);
        ZelvoObj* zelvo = startToFirstBlock(configuration, audio, [&] { heapWithDocument = heapInUse(); });
        if (zelvo == nullptr)
            return state.SkipWithError("the start failed");

        state.counters["start_ms"] = nowMs(CLOCK_MONOTONIC) - startMs;
        state.counters["document_mib"] = static_cast<double>(heapWithDocument - heapAtFirst) / kMebibyte;
        state.counters["instance_mib"] = static_cast<double>(heapInUse() - heapWithDocument) / kMebibyte;
        Zelvo_destroy(zelvo);
    }
}

void evenness(benchmark::State& state, const std::string& configuration) {
    Player player = Player::ofChain(configuration);
    std::vector<double> costsMs;
    for ([[maybe_unused]] auto iteration : state) {
        const double startMs = nowMs(CLOCK_THREAD_CPUTIME_ID);
        player.playBlock();
        costsMs.push_back(nowMs(CLOCK_THREAD_CPUTIME_ID) - startMs);
    }
    std::ranges::sort(costsMs);
    state.counters["p999_over_median"] = costsMs[costsMs.size() * 999 / 1000] / costsMs[costsMs.size() / 2];
}

/// Loads each entry of one of the instance's lists; the list ends where `load` refuses the index.
void loadEach(ZelvoErrorCode (*load)(ZelvoObj*, int), ZelvoObj* handle) {
    // Several blocks pass, so that each load starts while the audio runs.
    for (int index = 0; load(handle, index) == ZELVO_OK; ++index)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

/// Enciphered copies of the example's Sonvale filters.
std::vector<std::string> customFiltersOf(const AssetFiles& assets) {
    std::vector<std::string> filters;
    for (const auto& [name, content] : assets)
        if (name.starts_with("Sonvale/"))
            filters.push_back(encipher(content));
    return filters;
}

void loading(benchmark::State& state, Player player, const std::vector<std::string>& customFilters) {
    ZelvoObj* handle = player.handle();
    static_assert(sizeof(juce::CriticalSection) == sizeof(pthread_mutex_t));
    watchedLock = &validateHandle(handle)->getProcessorChain().getLock();
    lockRecord = {};

    // Blocks come far more often than a host's, so that every hold of the lock meets one.
    std::jthread audio([&](const std::stop_token& stop) {
        for (; !stop.stop_requested(); std::this_thread::sleep_for(std::chrono::microseconds(100)))
            player.playBlock();
        state.counters["wait_ms"] = lockRecord.longestWaitMs;
    });
    for ([[maybe_unused]] auto iteration : state) {
        for (const auto load :
             {Zelvo_loadPreset, Zelvo_MultiBandEQ_loadPreset, Zelvo_Sonvale_loadFilter, Zelvo_SFX_loadPreset})
            loadEach(load, handle);
        for (const std::string& filter : customFilters)
            Zelvo_Sonvale_loadCustomFilter(handle, static_cast<int>(filter.size()), filter.data());
    }
    audio.request_stop();
    audio.join();
    state.counters["hold_ms"] = lockRecord.longestHoldMs;
    watchedLock = nullptr;
}

void loadingChain(benchmark::State& state, const std::string& configuration) {
    loading(state, Player::ofChain(configuration), {});
}

void loadingEffect(benchmark::State& state, const std::string& type) {
    loading(state, Player::ofEffect(type), customFiltersOf(loadExample(type).tuning.assets));
}

[[maybe_unused]] const bool registered = [] {
    constexpr int kLoadRounds = 30;
    for (const std::string name : kExampleChains) {
        benchmark::RegisterBenchmark(("start/" + name).c_str(), start, name)->Iterations(1);
        benchmark::RegisterBenchmark(("evenness/" + name).c_str(), evenness, name)->Iterations(10000);
        benchmark::RegisterBenchmark(("loading/" + name).c_str(), loadingChain, name)
            ->Iterations(kLoadRounds);
    }
    for (const juce::String& type : PluginRegistry::getTypeNames())
        benchmark::RegisterBenchmark(("loading/" + type).toRawUTF8(), loadingEffect, type.toStdString())
            ->Iterations(kLoadRounds);
    return true;
}();

} // namespace
