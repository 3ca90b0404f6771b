/// Single-precision Fourier transforms, in natural order. The forward transform is unscaled and the inverse
/// carries the 1/n. A plan is one heap block, released with `free`; it holds the scratch memory of its
/// transforms, so they allocate nothing and a plan serves one thread at a time.
#pragma once

#include <complex>

using zdsp_complex = std::complex<float>;

struct zdsp_fft_plan;
struct zdsp_fft_r2c_plan;

/// Plans any size from 1 to 14, or a multiple of 4 with no prime factor above 5; powers of two are the
/// fast ones. Null for other sizes and when memory runs out.
zdsp_fft_plan* zdsp_fft_alloc_c2c(int nfft);

/// `dst` and `src` hold nfft values each and must not overlap.
void zdsp_fft_c2c(zdsp_complex* dst, const zdsp_complex* src, zdsp_fft_plan* plan, int inverse);

/// Plans a power of two from 2 on. Null for other sizes and when memory runs out.
zdsp_fft_r2c_plan* zdsp_fft_alloc_r2c(int nfft);

/// nfft samples to the nfft / 2 + 1 bins from DC to Nyquist. Works in place in nfft + 2 floats.
void zdsp_fft_r2c(zdsp_complex* dst, const float* src, zdsp_fft_r2c_plan* plan);

/// The way back, also in place. The imaginary parts at DC and Nyquist are ignored.
void zdsp_fft_c2r(float* dst, const zdsp_complex* src, zdsp_fft_r2c_plan* plan);

namespace zdsp {

/// The floats in a planar spectrum of nfft real points: first all real parts, then all imaginary parts,
/// each half padded to whole vectors. Products of spectra in this form need no shuffling.
constexpr int planar_spectrum_size(int nfft) {
    return 2 * ((nfft / 2 + 4) / 4 * 4);
}

/// `zdsp_fft_r2c` into a planar spectrum. The padding is left as it is.
void fft_r2c_planar(float* spectrum, const float* src, zdsp_fft_r2c_plan* plan);

/// `zdsp_fft_c2r` from a planar spectrum.
void fft_c2r_planar(float* dst, const float* spectrum, zdsp_fft_r2c_plan* plan);

} // namespace zdsp
