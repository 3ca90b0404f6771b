/// Treats subnormal floats as zero on this thread for the length of a scope, then gives the host its
/// own mode back. Decaying filter states would otherwise cost many times more than music.
#pragma once

#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zelvo {

class FlushToZero {
public:
    FlushToZero() : hostMode_(readMode()) { writeMode(hostMode_ | kFlushBits); }
    ~FlushToZero() { writeMode(hostMode_); }

    FlushToZero(const FlushToZero&) = delete;
    FlushToZero& operator=(const FlushToZero&) = delete;

private:
    using Mode = std::uint32_t;

#if defined(__SSE__)
    static constexpr Mode kFlushBits = 0x8040; // results and operands
    static Mode readMode() {
        return _mm_getcsr();
    }
    static void writeMode(Mode mode) {
        _mm_setcsr(mode);
    }
#elif defined(__arm__)
    static constexpr Mode kFlushBits = 1U << 24;
    static Mode readMode() {
        Mode mode = 0;
        asm volatile("vmrs %0, fpscr" : "=r"(mode));
        return mode;
    }
    static void writeMode(Mode mode) {
        asm volatile("vmsr fpscr, %0" : : "r"(mode) : "memory");
    }
#else
#error "Zelvo runs on ARMv7 with NEON and on x86 with SSE2"
#endif

    Mode hostMode_;
};

} // namespace zelvo
