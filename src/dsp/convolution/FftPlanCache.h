/// Runs the DSP core's FFT at any size that it supports, making one plan a size on first use and keeping it.
/// One thread at a time. An unsupported size throws std::invalid_argument.
#pragma once

#include "zdsp/fft/fft.h"

#include <cstdlib>
#include <map>
#include <memory>

class FftPlanCache {
public:
    /// Inverse transforms leave out their 1/n.
    static constexpr int kUnscaled = 1;
    /// `realFft` gives only the bins from DC to Nyquist.
    static constexpr int kHalfSpectrum = 2;

    explicit FftPlanCache(int flags = 0) : flags_(flags) {}

    bool hasFlag(int flag) const { return (flags_ & flag) != 0; }
    void setFlag(int flag) { flags_ |= flag; }
    void clearFlag(int flag) { flags_ &= ~flag; }

    /// n samples to n / 2 + 1 bins, and back; n is a power of two from 2 on. Both work in place.
    void forwardReal(zdsp_complex* destination, const float* source, int n);
    void inverseReal(float* destination, const zdsp_complex* source, int n);

    /// The plans live as long as the cache. Asking for one early keeps its allocation off the audio thread.
    zdsp_fft_r2c_plan* realPlan(int n);
    zdsp_fft_plan* complexPlan(int n);

private:
    struct Free {
        void operator()(void* plan) const { std::free(plan); }
    };
    struct Plans {
        std::unique_ptr<zdsp_fft_plan, Free> complex;
        std::unique_ptr<zdsp_fft_r2c_plan, Free> real;
    };

    std::map<int, Plans> plans_;
    int flags_;
};

/// The inverse complex transform of n points. Source and destination may be the same array.
void runCachedComplexFft(FftPlanCache& cache, zdsp_complex* destination, const zdsp_complex* source, int n);
