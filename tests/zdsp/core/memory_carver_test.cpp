/*
 * Checks that one layout function can serve two passes: measure() runs it to add up a size, and
 * place() runs it again to hand out cleared, aligned parts of real memory. Both passes must take
 * the same parts in the same order, or the measured size would not fit.
 */
#include "zdsp/core/memory_carver.h"

#include <gmock/gmock.h>

#include <span>
#include <vector>

namespace {

using testing::Each;
using zdsp::memory_carver;

struct meter {
    float gain = 1.0f;
    int position;
    char* label;
    float* history;
};

meter* carve_meter(memory_carver& carver, int window) {
    auto* self = carver.take<meter>();
    auto* label = carver.take<char>(3);
    auto* history = carver.take<float>(window);
    // While measuring there is no object behind self, so the pointers are stored only in the
    // placing pass.
    if (carver.placing()) {
        self->label = label;
        self->history = history;
    }
    return self;
}

bool is_aligned(const void* part) {
    return reinterpret_cast<std::uintptr_t>(part) % 8 == 0;
}

TEST(MemoryCarver, PlacesClearedAlignedPartsWithinTheMeasuredSizeFromAnyAddress) {
    const std::uint32_t size = zdsp::measure(carve_meter, 5);
    // Seven spare bytes for each of the three parts cover the worst start address.
    EXPECT_EQ(size, sizeof(meter) + 3 + 5 * sizeof(float) + std::size_t{3} * 7);

    for (std::size_t offset = 0; offset < 8; ++offset) {
        std::vector<std::int8_t> memory(offset + size, 0x55);
        std::int8_t* running = memory.data() + offset;
        const meter* self = zdsp::place(&running, carve_meter, 5);

        EXPECT_TRUE(is_aligned(self) && is_aligned(self->label) && is_aligned(self->history));
        EXPECT_GE(self->label, reinterpret_cast<const char*>(self + 1));
        EXPECT_GE(reinterpret_cast<char*>(self->history), self->label + 3);
        EXPECT_EQ(running, reinterpret_cast<std::int8_t*>(self->history + 5));
        EXPECT_LE(running, memory.data() + memory.size());
        EXPECT_EQ(self->gain, 1.0f);
        EXPECT_EQ(self->position, 0);
        EXPECT_THAT(std::vector(self->history, self->history + 5), Each(0.0f));
    }
}

TEST(MemoryCarver, NestsAnObjectWithItsOwnSizeAndInit) {
    const meter* inner = nullptr;
    const auto layout = [&](memory_carver& carver) {
        carver.nest(zdsp::measure(carve_meter, 2),
                    [&](std::int8_t** running) { inner = zdsp::place(running, carve_meter, 2); });
        return carver.take<float>();
    };
    std::vector<std::int8_t> memory(zdsp::measure(layout));
    EXPECT_EQ(memory.size(), zdsp::measure(carve_meter, 2) + 4 + 7);
    EXPECT_EQ(inner, nullptr);

    std::int8_t* running = memory.data();
    const float* after = zdsp::place(&running, layout);
    // The outer layout goes on where the nested one stopped. Two floats from an 8-byte boundary
    // end on another, so no padding comes between.
    EXPECT_EQ(after, inner->history + 2);
}

TEST(MemoryCarver, AnImpossibleLayoutNeverMeasuresSmall) {
    // 2^30 floats take 2^32 bytes, which would wrap to 0 in 32 bits; four fewer fit by themselves
    // but not with the other parts added.
    for (const int window : {-1, 1 << 30, (1 << 30) - 4})
        EXPECT_EQ(zdsp::measure(carve_meter, window), memory_carver::k_too_large) << window;
}

} // namespace
