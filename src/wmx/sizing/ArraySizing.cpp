/*
 * Copies arrays to a given length, cutting them or padding with zeros, and refuses negative
 * lengths.
 */
#include "wmx/sizing/ArraySizing.h"

#include <algorithm>
#include <new>

namespace ZelvoWmxEigen::wmxEigen {
namespace {

template <typename Array>
Array zeroPadded(const Array& source, Eigen::Index length) {
    // checkedSize comes first, so copy_n never sees a negative length. Three elements copied to
    // length 5 end in two zeros; to length 2 they lose the last.
    Array result = Array::Zero(checkedSize(length));
    std::copy_n(source.data(), std::min(source.size(), length), result.data());
    return result;
}

} // namespace

Eigen::Index checkedSize(Eigen::Index size) {
    if (size < 0)
        throw std::bad_alloc();
    return size;
}

Eigen::ArrayXf copyZeroPadded(const Eigen::ArrayXf& source, Eigen::Index length) {
    return zeroPadded(source, length);
}

Eigen::ArrayXcf copyZeroPadded(const Eigen::ArrayXcf& source, Eigen::Index length) {
    return zeroPadded(source, length);
}

} // namespace ZelvoWmxEigen::wmxEigen
