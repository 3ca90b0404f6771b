/// The transforms of fft.h on Q31 data, for the same sizes. A scaled transform divides by nfft, in either
/// direction, and cannot overflow for magnitudes below 1; an unscaled one never divides, and wraps around.
/// A plan is one heap block, released with `free`, and serves one thread at a time.
#pragma once

#include <cstdint>

struct zdsp_complex_q31 {
    std::int32_t re;
    std::int32_t im;
};

struct zdsp_fft_plan_q31;
struct zdsp_fft_r2c_plan_q31;

zdsp_fft_plan_q31* zdsp_fft_alloc_c2c_q31(int nfft);
void zdsp_fft_c2c_q31(zdsp_complex_q31* dst, const zdsp_complex_q31* src, zdsp_fft_plan_q31* plan,
                      int inverse, int scaled);

zdsp_fft_r2c_plan_q31* zdsp_fft_alloc_r2c_q31(int nfft);
void zdsp_fft_r2c_q31(zdsp_complex_q31* dst, const std::int32_t* src, zdsp_fft_r2c_plan_q31* plan,
                      int scaled);
void zdsp_fft_c2r_q31(std::int32_t* dst, const zdsp_complex_q31* src, zdsp_fft_r2c_plan_q31* plan,
                      int scaled);
