/*
 * Counts heap calls per thread by standing in for the C library's allocation functions, or through
 * the sanitizer's hooks where a sanitizer owns the heap. Both ways feed the same two running
 * totals. A counter object only remembers the totals at its construction and reports the
 * difference, so several can be nested.
 */
#include "tests/support/AllocationCounter.h"

#include <cerrno>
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
thread_local long releases = 0;
} // namespace

// NOLINTBEGIN(bugprone-reserved-identifier): the names belong to the C library and the sanitizers
#pragma GCC visibility push(default)
extern "C" {
#ifdef ZELVO_SANITIZER_OWNS_HEAP

void __sanitizer_malloc_hook(const volatile void*, size_t) {
    ++allocations;
}

void __sanitizer_free_hook(const volatile void*) {
    ++releases;
}

#else

// The C library's own entry points: calling malloc from the replacement would recurse without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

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
    // A move counts as one allocation and one release, which leaves the unreleased number as it
    // was. Without an old block it is an allocation alone.
    releases += block != nullptr;
    return __libc_realloc(block, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    ++allocations;
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) noexcept {
    // Forwards to the function that counts, so it must not count again.
    return aligned_alloc(alignment, size);
}

int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
    *block = aligned_alloc(alignment, size);
    return *block != nullptr ? 0 : ENOMEM;
}

void free(void* block) noexcept {
    releases += block != nullptr;
    __libc_free(block);
}

#endif
}
#pragma GCC visibility pop
// NOLINTEND(bugprone-reserved-identifier)

namespace zelvo::test {

AllocationCounter::AllocationCounter() : start_(allocations), releasesAtStart_(releases) {}

long AllocationCounter::count() const {
    return allocations - start_;
}

long AllocationCounter::unreleased() const {
    // Goes below zero when the thread frees blocks that are older than the counter.
    return count() - (releases - releasesAtStart_);
}

} // namespace zelvo::test
