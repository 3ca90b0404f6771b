/// The size of the whole process's heap.
#pragma once

#include <malloc.h>

#include <array>

namespace zelvo::bench {

/// In bytes. The small freed blocks that the allocator keeps at hand for this thread count as in use, so
/// that cache is filled first, and then always counts the same.
inline size_t heapInUse() {
    constexpr size_t kLargestCachedBlock = 1032;
    for (size_t size = 8; size <= kLargestCachedBlock; size += 8) {
        std::array<void* volatile, 32> blocks{};
        for (auto& block : blocks)
            block = malloc(size);
        for (void* block : blocks)
            free(block);
    }
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

} // namespace zelvo::bench
