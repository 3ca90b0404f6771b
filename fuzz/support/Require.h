/// Turns a broken promise into a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zelvo::fuzz {

inline void require(bool kept, const char* promise) {
    if (!kept) {
        std::fprintf(stderr, "Broken promise: %s\n", promise);
        std::abort();
    }
}

} // namespace zelvo::fuzz
