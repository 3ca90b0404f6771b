/// Lays objects out in memory that the caller provides. One layout function serves the size query and
/// the init alike, so the two cannot disagree:
///
///     meter* carve_meter(memory_carver& carver, int window) {
///         auto* self = carver.take<meter>();
///         auto* history = carver.take<float>(window);
///         if (carver.placing())
///             self->history = history;
///         return self;
///     }
///
///     size = measure(carve_meter, window);
///     handle = place(&running, carve_meter, window);
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#ifdef ZELVO_FUZZING
#include <sanitizer/asan_interface.h>
#endif

namespace zdsp {

class memory_carver {
public:
    static constexpr std::size_t k_alignment = 8;
    /// The size of a layout that does not fit in 32 bits or has a negative count.
    static constexpr std::uint32_t k_too_large = std::numeric_limits<std::uint32_t>::max();

    /// A carver that only measures: it touches no memory and hands out null pointers.
    memory_carver() = default;
    /// A carver that places parts from `memory` on, at any alignment.
    explicit memory_carver(void* memory) : running_(static_cast<std::int8_t*>(memory)) {}

    bool placing() const { return running_ != nullptr; }

    /// `count` value-initialised (so by default zeroed) objects at the next 8-byte boundary.
    template <class T, std::integral Count = int>
    T* take(Count count = 1) {
        static_assert(alignof(T) <= k_alignment, "parts are aligned to 8 bytes only");
        static_assert(std::is_trivially_destructible_v<T>, "no destructor runs before the block is freed");
        const bool fits = std::cmp_greater_equal(count, 0) && std::cmp_less(count, k_too_large / sizeof(T));
        const std::size_t elements = fits ? static_cast<std::size_t>(count) : 0;
        grow(fits ? std::uint64_t{elements} * sizeof(T) + (k_alignment - 1) + k_guard_bytes : k_too_large);
        if (!placing())
            return nullptr;
        running_ += -reinterpret_cast<std::uintptr_t>(running_) % k_alignment;
        auto* part = reinterpret_cast<T*>(running_);
        guard(part, elements * sizeof(T));
        std::uninitialized_value_construct_n(part, elements);
        running_ += elements * sizeof(T) + k_guard_bytes;
        return part;
    }

    /// Makes room for an object that has a size query and a placement init of its own.
    /// `init` is called, only when placing, with the pointer to the running address that it advances.
    template <std::invocable<std::int8_t**> Init>
    void nest(std::uint32_t memory_size, Init&& init) {
        grow(memory_size);
        if (placing())
            std::forward<Init>(init)(&running_);
    }

    /// The bytes that hold everything taken so far, wherever the memory starts.
    std::uint32_t size() const { return size_; }

    /// The first byte after the last part placed.
    std::int8_t* running() const { return running_; }

private:
#ifdef ZELVO_FUZZING
    // To the sanitizer a block is one object. A poisoned gap after each part lets it see overruns inside.
    static constexpr std::size_t k_guard_bytes = 32;
    static void guard(void* part, std::size_t bytes) {
        ASAN_UNPOISON_MEMORY_REGION(part, bytes);
        ASAN_POISON_MEMORY_REGION(static_cast<std::int8_t*>(part) + bytes, k_guard_bytes);
    }
#else
    static constexpr std::size_t k_guard_bytes = 0;
    static void guard(void* /*part*/, std::size_t /*bytes*/) {}
#endif

    void grow(std::uint64_t bytes) {
        size_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(size_ + bytes, k_too_large));
    }

    std::int8_t* running_ = nullptr;
    std::uint32_t size_ = 0;
};

/// The product of the dimensions of a part. One that is negative or too large stays too large to take.
constexpr std::int64_t count_of(std::initializer_list<std::int32_t> dimensions) {
    std::int64_t count = 1;
    for (const std::int32_t dimension : dimensions) {
        count *= dimension;
        if (count < 0 || count >= memory_carver::k_too_large)
            return memory_carver::k_too_large;
    }
    return count;
}

/// The bytes that `layout(carver, args...)` needs.
template <class Layout, class... Args>
std::uint32_t measure(Layout&& layout, Args&&... args) {
    memory_carver carver;
    std::forward<Layout>(layout)(carver, std::forward<Args>(args)...);
    return carver.size();
}

/// Runs `layout(carver, args...)` at `*running`, advances that past its parts and returns its result.
template <class Layout, class... Args>
auto place(std::int8_t** running, Layout&& layout, Args&&... args) {
    memory_carver carver(*running);
    auto result = std::forward<Layout>(layout)(carver, std::forward<Args>(args)...);
    *running = carver.running();
    return result;
}

/// `measure` for an object that has no parts besides its record.
template <class Record>
std::uint32_t record_size() {
    return measure([](memory_carver& carver) { carver.take<Record>(); });
}

/// `place` for such an object, which starts with its default values.
template <class Record>
Record* place_record(std::int8_t** running) {
    return place(running, [](memory_carver& carver) { return carver.take<Record>(); });
}

} // namespace zdsp
