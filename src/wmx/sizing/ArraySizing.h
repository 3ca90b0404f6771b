/// Lengths and zero padding for transforms: the only part of the toolkit that the shipped library links.
/// Padding allocates, so it belongs to set-up time.
#pragma once

#include <Eigen/Core>

#include <cstdint>

namespace ZelvoWmxEigen::wmxEigen {

/// The smallest power of two not below `n`; 0 for 0, and above 2^31, where there is none.
constexpr uint32_t nextPowerOfTwo(uint32_t n) {
    uint32_t smeared = n - 1;
    for (int shift : {1, 2, 4, 8, 16})
        smeared |= smeared >> shift;
    return smeared + 1;
}

/// `size`, fit to size an array with. Throws std::bad_alloc for a negative one, which Eigen lets through.
Eigen::Index checkedSize(Eigen::Index size);

/// `source` followed by zeros up to `length` elements; a longer source is cut.
Eigen::ArrayXf copyZeroPadded(const Eigen::ArrayXf& source, Eigen::Index length);
Eigen::ArrayXcf copyZeroPadded(const Eigen::ArrayXcf& source, Eigen::Index length);

} // namespace ZelvoWmxEigen::wmxEigen
