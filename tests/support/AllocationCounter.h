/// Counts the heap allocations that this thread makes, from any library, since construction.
#pragma once

namespace zelvo::test {

class AllocationCounter {
public:
    AllocationCounter();
    long count() const;
    /// The allocations less the blocks that this thread has freed.
    long unreleased() const;

private:
    long start_;
    long releasesAtStart_;
};

} // namespace zelvo::test
