/*
 * Looks up a plan by size, makes it on first use and runs the transform with it. Sizes are checked
 * before the map is touched, so a rejected size leaves no entry. The core's inverse transforms are
 * scaled by 1/n, which kUnscaled reverses by multiplying the result by n.
 */
#include "dsp/convolution/FftPlanCache.h"

#include "zdsp/fft/planning.h"

#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void requireSize(bool supported, int n) {
    if (!supported)
        throw std::invalid_argument("unsupported FFT size " + std::to_string(n));
}

template <class Owner, class Plan>
Plan* madeOnce(Owner& plan, Plan* (*allocate)(int), int n) {
    if (!plan)
        plan.reset(allocate(n));
    // After a failed allocation the slot stays empty, so a later call tries again.
    if (!plan)
        throw std::bad_alloc();
    return plan.get();
}

template <class Value>
void undoNormalisation(Value* values, int n) {
    for (Value& value : std::span(values, n))
        value *= static_cast<float>(n);
}

} // namespace

zdsp_fft_r2c_plan* FftPlanCache::realPlan(int n) {
    requireSize(zdsp::fft::is_real_size(n), n);
    return madeOnce(plans_[n].real, zdsp_fft_alloc_r2c, n);
}

zdsp_fft_plan* FftPlanCache::complexPlan(int n) {
    requireSize(zdsp::fft::is_complex_size(n), n);
    return madeOnce(plans_[n].complex, zdsp_fft_alloc_c2c, n);
}

void FftPlanCache::forwardReal(zdsp_complex* destination, const float* source, int n) {
    zdsp_fft_r2c(destination, source, realPlan(n));
}

void FftPlanCache::inverseReal(float* destination, const zdsp_complex* source, int n) {
    zdsp_fft_c2r(destination, source, realPlan(n));
    if (hasFlag(kUnscaled))
        undoNormalisation(destination, n);
}

void runCachedComplexFft(FftPlanCache& cache, zdsp_complex* destination, const zdsp_complex* source, int n) {
    zdsp_fft_plan* plan = cache.complexPlan(n);
    // In place, the source is first copied to a temporary vector, which allocates. Just equal
    // pointers are detected, so arrays that partly overlap must not be passed.
    if (destination == source)
        zdsp_fft_c2c(destination, std::vector(source, source + n).data(), plan, 1);
    else
        zdsp_fft_c2c(destination, source, plan, 1);
    if (cache.hasFlag(FftPlanCache::kUnscaled))
        undoNormalisation(destination, n);
}
