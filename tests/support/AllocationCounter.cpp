#include "tests/support/AllocationCounter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELVO_SANITIZER_OWNS_HEAP
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVO_SANITIZER_OWNS_HEAP
#endif
#endif

namespace {
thread_local long allocations = 0;
}

// NOLINTBEGIN(bugprone-reserved-identifier): the names belong to the C library and the sanitizers
#pragma GCC visibility push(default)
extern "C" {
#ifdef ZELVO_SANITIZER_OWNS_HEAP

void __sanitizer_malloc_hook(const volatile void*, size_t) {
    ++allocations;
}

#else

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) noexcept {
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
    ++allocations;
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    ++allocations;
    return __libc_memalign(alignment, size);
}

#endif
}
#pragma GCC visibility pop
// NOLINTEND(bugprone-reserved-identifier)

namespace zelvo::test {

AllocationCounter::AllocationCounter() : start_(allocations) {}

long AllocationCounter::count() const {
    return allocations - start_;
}

} // namespace zelvo::test
