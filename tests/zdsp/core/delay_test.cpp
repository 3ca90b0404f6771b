/*
 * Runs one zdsp_delay through every delay from 0 to its capacity and compares the output with a
 * plainly shifted copy of the input. The fixture owns the memory in which the line lives. Separate
 * write and read calls are held to the same shifted reference as the combined process calls.
 */
#include "zdsp/core/delay.h"

#include "tests/support/Signals.h"
#include "tests/zdsp/core/placement.h"

#include <gtest/gtest.h>

using namespace zelvo::test;

namespace {

class Delay : public testing::Test {
protected:
    Delay() { zdsp_delay_init(&line, &capacity, memory.running()); }

    const std::int32_t capacity = 21;
    // Declared after capacity, whose value sizes it; the constructor body places the line once
    // both exist.
    Placement memory{zdsp_delay_get_memory_size(&capacity)};
    zdsp_delay* line = nullptr;
};

TEST_F(Delay, GivesEveryDelayUpToItsCapacityOverUnevenBlocks) {
    const Signal input = noise(120);
    for (int delay = 0; delay <= capacity; ++delay) {
        zdsp_delay_clear(line);
        zdsp_delay_set_delay(line, delay);
        Signal output = input;
        zdsp_delay_process_inplace(line, output.data(), 7);
        zdsp_delay_process(line, &input[7], &output[7], 13);
        zdsp_delay_process_inplace(line, &output[20], 100);
        EXPECT_EQ(output, delayed(input, delay)) << delay;
    }
}

TEST_F(Delay, IgnoresADelayThatItCannotHold) {
    for (const int delay : {5, capacity + 1, -1})
        zdsp_delay_set_delay(line, delay);
    EXPECT_EQ(zdsp_delay_get_delay(line), 5);
}

TEST_F(Delay, ReadsWhatWasWrittenAcrossTheWrapAndAfterAChange) {
    const Signal input = noise(45);
    Signal output(45);
    zdsp_delay_set_delay(line, 6);
    for (size_t start = 0; start < input.size(); start += 15) {
        zdsp_delay_write(line, &input[start], 15);
        zdsp_delay_read(line, &output[start], 15);
    }
    EXPECT_EQ(output, delayed(input, 6));

    // After 45 samples written, a delay of 10 moves the next read to sample 45 - 10 = 35.
    zdsp_delay_set_delay(line, 10);
    zdsp_delay_read(line, output.data(), 1);
    EXPECT_EQ(output[0], input[35]);
}

} // namespace
