#include "zdsp/fft/fft.h"

#include "zdsp/fft/mixed_radix_fft.h"
#include "zdsp/fft/planning.h"
#include "zdsp/fft/vector_fft.h"

#include <array>
#include <optional>

using namespace zdsp::fft;

namespace {

/// Holds the vector transform where there is one for the size, and the plain one otherwise.
template <class Vector, class Plain>
struct float_plan {
    static std::uint64_t table_size(int n) {
        return Vector::supports(n) ? Vector::table_size(n) : Plain::table_size(n);
    }

    float_plan(int n, float* tables) : size(n) {
        if (Vector::supports(n))
            vector.emplace(n, tables);
        else
            plain.emplace(n, tables);
    }

    int size;
    std::optional<Vector> vector;
    std::optional<Plain> plain;
};

/// Room for the spectrum of any real size that has no vector transform.
using short_spectrum = std::array<zdsp_complex, vector_real_fft::k_min_size / 2>;

float* floats(zdsp_complex* values) {
    return reinterpret_cast<float*>(values);
}

const float* floats(const zdsp_complex* values) {
    return reinterpret_cast<const float*>(values);
}

} // namespace

struct zdsp_fft_plan : float_plan<vector_fft, mixed_radix_fft<float>> {
    using float_plan::float_plan;
};

struct zdsp_fft_r2c_plan : float_plan<vector_real_fft, mixed_radix_real_fft<float>> {
    using float_plan::float_plan;
};

zdsp_fft_plan* zdsp_fft_alloc_c2c(int nfft) {
    return is_complex_size(nfft) ? allocate_plan<zdsp_fft_plan, float>(nfft) : nullptr;
}

void zdsp_fft_c2c(zdsp_complex* dst, const zdsp_complex* src, zdsp_fft_plan* plan, int inverse) {
    if (plan->plain)
        plan->plain->transform(floats(dst), floats(src), inverse != 0, inverse != 0);
    else if (inverse != 0)
        plan->vector->inverse(floats(dst), floats(src));
    else
        plan->vector->forward(floats(dst), floats(src));
}

zdsp_fft_r2c_plan* zdsp_fft_alloc_r2c(int nfft) {
    return is_real_size(nfft) ? allocate_plan<zdsp_fft_r2c_plan, float>(nfft) : nullptr;
}

void zdsp_fft_r2c(zdsp_complex* dst, const float* src, zdsp_fft_r2c_plan* plan) {
    if (plan->vector)
        plan->vector->forward(floats(dst), src);
    else
        plan->plain->forward(floats(dst), src, false);
}

void zdsp_fft_c2r(float* dst, const zdsp_complex* src, zdsp_fft_r2c_plan* plan) {
    if (plan->vector)
        plan->vector->inverse(dst, floats(src));
    else
        plan->plain->inverse(dst, floats(src), true);
}

namespace zdsp {

void fft_r2c_planar(float* spectrum, const float* src, zdsp_fft_r2c_plan* plan) {
    float* imaginary = spectrum + planar_spectrum_size(plan->size) / 2;
    if (plan->vector) {
        plan->vector->forward(spectrum, imaginary, src);
        return;
    }
    short_spectrum bins;
    zdsp_fft_r2c(bins.data(), src, plan);
    for (int k = 0; k <= plan->size / 2; ++k) {
        spectrum[k] = bins[k].real();
        imaginary[k] = bins[k].imag();
    }
}

void fft_c2r_planar(float* dst, const float* spectrum, zdsp_fft_r2c_plan* plan) {
    const float* imaginary = spectrum + planar_spectrum_size(plan->size) / 2;
    if (plan->vector) {
        plan->vector->inverse(dst, spectrum, imaginary);
        return;
    }
    short_spectrum bins;
    for (int k = 0; k <= plan->size / 2; ++k)
        bins[k] = {spectrum[k], imaginary[k]};
    zdsp_fft_c2r(dst, bins.data(), plan);
}

} // namespace zdsp
