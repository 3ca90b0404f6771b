/// Does a given number of steps of one piece of the benchmarks' work, and nothing else, so that the
/// instructions of two runs that differ only in their steps give the cost of a step. bench/report runs it
/// under qemu-arm with the counting plugin, which counts from a mark before the steps: what comes before
/// (start-up, planning, the settling loop of an effect) is not quite the same from run to run, because
/// validating the document's key draws random numbers.
///
///     bench_count --list         one line a case: frames a step, the short and the long run's steps, the
///     name bench_count CASE STEPS
#include "bench/Player.h"
#include "bench/Work.h"
#include "engine/PluginRegistry.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zelvo::bench;

using Step = std::function<void()>;

/// Shows the counting plugin (bench/qemu-count.c) where the steps start: a write that fails and does nothing.
void markSteps() {
    constexpr long kMark = 0x7a6c766f;
    syscall(SYS_write, -1, nullptr, kMark);
}

struct Case {
    std::string name;
    int framesPerStep;
    int shortSteps;
    int longSteps;
    std::function<Step()> prepare;
};

template <class Work, class... Arguments>
std::function<Step()> work(Arguments... arguments) {
    return [=] {
        auto shared = std::make_shared<Work>(arguments...);
        if constexpr (requires { shared->configured(); })
            if (!shared->configured())
                throw std::runtime_error("configure failed");
        return [shared] { shared->step(); };
    };
}

std::function<Step()> player(Player (*make)(const std::string&), const std::string& name) {
    return [=] {
        auto shared = std::make_shared<Player>(make(name));
        return [shared] { shared->playBlock(); };
    };
}

std::vector<Case> cases() {
    // A chain or an effect plays its whole loop of music once more, after the loop that settles it.
    constexpr int kLoop = 94;
    std::vector<Case> all;
    for (const char* chain : kExampleChains)
        all.push_back({chain, kBlock, 0, kLoop, player(Player::ofChain, chain)});
    for (const juce::String& type : PluginRegistry::getTypeNames())
        all.push_back({type.toStdString(), kBlock, 0, kLoop, player(Player::ofEffect, type.toStdString())});

    for (const char* direction : {"forward", "inverse"}) {
        const bool inverse = direction[0] == 'i';
        for (int size = 512; size <= 4096; size *= 2) {
            const std::string suffix = std::string("/") + direction + "/" + std::to_string(size);
            all.push_back({"fft/zdsp" + suffix, 1, 2, 66, work<ZdspRealFft>(size, inverse)});
            // A measured plan would depend on the emulator's timing.
            all.push_back({"fft/fftw" + suffix, 1, 2, 66, work<FftwRealFft>(size, inverse, FFTW_ESTIMATE)});
        }
    }
    // What the inverse steps of FFTW do besides the transform, for bench/report to take away.
    for (int size = 512; size <= 4096; size *= 2) {
        all.push_back({"fft/fftw-refill/" + std::to_string(size), 1, 2, 66, [size] {
                           auto shared = std::make_shared<FftwRealFft>(size, true, FFTW_ESTIMATE);
                           return [shared] { shared->refill(); };
                       }});
    }

    constexpr auto kVector = Convproc::OPT_VECTOR_MODE;
    for (const int taps : {4096, 16384}) {
        const std::string suffix = "/" + std::to_string(taps);
        constexpr int kBlocks = MimoConvolution::kBlock;
        all.push_back({"mimo" + suffix, kBlocks, 4, 36, work<MimoConvolution>(size_t(taps))});
        all.push_back({"zita" + suffix, kBlocks, 4, 36, work<ZitaConvolution>(taps, kBlocks, 0u)});
        all.push_back(
            {"zita-vector" + suffix, kBlocks, 4, 36, work<ZitaConvolution>(taps, kBlocks, kVector)});
    }
    for (const int taps : {2048, 8192}) {
        const std::string suffix = "/" + std::to_string(taps);
        constexpr int kBlocks = SfxModule::kBlock;
        all.push_back({"sfx" + suffix, kBlocks, 16, 144, work<SfxModule>(size_t(taps))});
        all.push_back({"zita-sfx" + suffix, kBlocks, 16, 144, work<ZitaConvolution>(taps, kBlocks, 0u)});
        all.push_back(
            {"zita-sfx-vector" + suffix, kBlocks, 16, 144, work<ZitaConvolution>(taps, kBlocks, kVector)});
    }

    constexpr int kFilterFrames = BiquadCascade::kFrames;
    all.push_back({"biquads/zdsp", kFilterFrames, 4, 68, work<BiquadCascade>(zdsp::run_biquads)});
    all.push_back({"biquads/plain", kFilterFrames, 4, 68, work<BiquadCascade>(BiquadCascade::plainLoop)});
    all.push_back({"fir/zdsp", kFilterFrames, 4, 68, work<FirFilter>(zdsp_fir_taps_process)});
    all.push_back({"fir/plain", kFilterFrames, 4, 68, work<FirFilter>(FirFilter::plainLoop)});

    // The one step is the whole start, in a new process, so the long run has it and the short does not.
    for (const std::string chain : kExampleChains) {
        all.push_back({"start/" + chain, 1, 0, 1, [chain] {
                           return [chain] {
                               zelvo::test::Signal audio(size_t{2} * kBlock);
                               if (startToFirstBlock(chain, audio) == nullptr)
                                   throw std::runtime_error("the start failed");
                           };
                       }});
    }
    return all;
}

int run(int argc, char** argv) {
    const std::vector<Case> all = cases();
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Case& c : all)
            std::printf("%d %d %d %s\n", c.framesPerStep, c.shortSteps, c.longSteps, c.name.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fputs("usage: bench_count --list | bench_count CASE STEPS\n", stderr);
        return 2;
    }
    for (const Case& c : all) {
        if (c.name != argv[1])
            continue;
        const Step step = c.prepare();
        markSteps();
        for (int i = std::atoi(argv[2]); i > 0; --i)
            step();
        return 0;
    }
    std::fprintf(stderr, "bench_count: no case '%s'\n", argv[1]);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_count: %s\n", e.what());
    }
    // Both runs of a case would tear down what differs between them; leaving at once keeps that out.
    std::fflush(nullptr);
    std::_Exit(status);
}
