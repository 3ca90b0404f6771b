#include "zdsp/fft/fixed_point_fft.h"

#include "zdsp/fft/mixed_radix_fft.h"
#include "zdsp/fft/planning.h"

using namespace zdsp::fft;

struct zdsp_fft_plan_q31 : mixed_radix_fft<std::int32_t> {
    using mixed_radix_fft::mixed_radix_fft;
};

struct zdsp_fft_r2c_plan_q31 : mixed_radix_real_fft<std::int32_t> {
    using mixed_radix_real_fft::mixed_radix_real_fft;
};

zdsp_fft_plan_q31* zdsp_fft_alloc_c2c_q31(int nfft) {
    return is_complex_size(nfft) ? allocate_plan<zdsp_fft_plan_q31, std::int32_t>(nfft) : nullptr;
}

void zdsp_fft_c2c_q31(zdsp_complex_q31* dst, const zdsp_complex_q31* src, zdsp_fft_plan_q31* plan,
                      int inverse, int scaled) {
    plan->transform(reinterpret_cast<std::int32_t*>(dst), reinterpret_cast<const std::int32_t*>(src),
                    inverse != 0, scaled != 0);
}

zdsp_fft_r2c_plan_q31* zdsp_fft_alloc_r2c_q31(int nfft) {
    return is_real_size(nfft) ? allocate_plan<zdsp_fft_r2c_plan_q31, std::int32_t>(nfft) : nullptr;
}

void zdsp_fft_r2c_q31(zdsp_complex_q31* dst, const std::int32_t* src, zdsp_fft_r2c_plan_q31* plan,
                      int scaled) {
    plan->forward(reinterpret_cast<std::int32_t*>(dst), src, scaled != 0);
}

void zdsp_fft_c2r_q31(std::int32_t* dst, const zdsp_complex_q31* src, zdsp_fft_r2c_plan_q31* plan,
                      int scaled) {
    plan->inverse(dst, reinterpret_cast<const std::int32_t*>(src), scaled != 0);
}
