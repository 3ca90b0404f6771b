/// Counts the heap allocations that this thread makes, from any library, since construction.
#pragma once

namespace zelvo::test {

class AllocationCounter {
public:
    AllocationCounter();
    long count() const;

private:
    long start_;
};

} // namespace zelvo::test
