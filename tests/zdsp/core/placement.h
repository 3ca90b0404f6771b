/// Memory for objects that place themselves: exactly as large as they asked for and at an odd address,
/// so that the sanitizers catch a wrong size or alignment.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvo::test {

class Placement {
public:
    explicit Placement(std::uint32_t size) : bytes_(size + 1, 0x55), running_(bytes_.data() + 1) {}

    std::int8_t** running() { return &running_; }

private:
    std::vector<std::int8_t> bytes_;
    std::int8_t* running_;
};

} // namespace zelvo::test
