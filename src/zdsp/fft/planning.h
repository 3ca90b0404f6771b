/// What the float and the fixed-point plans share: the sizes they accept, their memory and their roots.
#pragma once

#include <bit>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <numbers>
#include <type_traits>

namespace zdsp::fft {

inline constexpr int k_max_arbitrary_size = 14;
inline constexpr std::size_t k_cache_line_bytes = 64;

constexpr bool is_power_of_two(int n) {
    return n > 0 && std::has_single_bit(static_cast<unsigned>(n));
}

constexpr bool is_real_size(int n) {
    return n >= 2 && is_power_of_two(n);
}

constexpr bool is_complex_size(int n) {
    if (n <= k_max_arbitrary_size)
        return n >= 1;
    if (n % 4 != 0)
        return false;
    for (const int prime : {2, 3, 5})
        while (n % prime == 0)
            n /= prime;
    return n == 1;
}

/// exp(-2 pi i k / n)
inline std::complex<double> root_of_unity(std::ptrdiff_t k, std::ptrdiff_t n) {
    return std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
}

/// One heap block: a `Plan(n, tables)`, then on a cache line its `Plan::table_size(n)` samples.
template <class Plan, class Sample>
Plan* allocate_plan(int n) {
    static_assert(std::is_trivially_destructible_v<Plan>, "a plan is released with free");
    const std::uint64_t bytes = sizeof(Plan) + k_cache_line_bytes + Plan::table_size(n) * sizeof(Sample);
    if (bytes > std::uint64_t{PTRDIFF_MAX})
        return nullptr;
    auto* block = static_cast<std::byte*>(std::malloc(static_cast<std::size_t>(bytes)));
    if (block == nullptr)
        return nullptr;
    std::byte* tables = block + sizeof(Plan);
    tables += -reinterpret_cast<std::uintptr_t>(tables) % k_cache_line_bytes;
    return new (block) Plan(n, reinterpret_cast<Sample*>(tables));
}

} // namespace zdsp::fft
