/*
 * Weighs the sum and the difference of two channels and turns them back into left and right, in
 * vectors first and then singly for the remainder. The gains come from a balance or are set
 * directly, which leaves the stored balance as it was.
 */
#include "zdsp/core/sumdiff.h"

#include "support/Simd.h"

#include <utility>

namespace {

template <class Samples>
std::pair<Samples, Samples> weigh(const zdsp_sumdiff_gains& gains, Samples left, Samples right) {
    // With gains of 1 and 0.5, a left of 1 and a right of 0 give 0.75 and 0.25. The halving below
    // makes unit gains return the input.
    const Samples sum = (left + right) * gains.sum_gain;
    const Samples difference = (left - right) * gains.diff_gain;
    return {0.5f * (sum + difference), 0.5f * (sum - difference)};
}

} // namespace

void zdsp_sumdiff_reset(zdsp_sumdiff_gains* gains) {
    *gains = {};
}

void zdsp_sumdiff_set_balance(zdsp_sumdiff_gains* gains, float balance) {
    // Only one gain departs from 1: a balance of 0.5 halves the difference, and -0.5 halves the
    // sum.
    if (balance >= 0.0f)
        *gains = {.sum_gain = 1.0f, .diff_gain = 1.0f - balance, .balance = balance};
    else
        *gains = {.sum_gain = 1.0f + balance, .diff_gain = 1.0f, .balance = balance};
}

float zdsp_sumdiff_get_balance(const zdsp_sumdiff_gains* gains) {
    return gains->balance;
}

void zdsp_sumdiff_set_gains(zdsp_sumdiff_gains* gains, const float* pair) {
    gains->sum_gain = pair[0];
    gains->diff_gain = pair[1];
}

void zdsp_sumdiff_get_gains(const zdsp_sumdiff_gains* gains, float* pair) {
    pair[0] = gains->sum_gain;
    pair[1] = gains->diff_gain;
}

void zdsp_sumdiff_process(const zdsp_sumdiff_gains* gains, const float* const* inputs, float* const* outputs,
                          std::int32_t num_frames) {
    using namespace zelvo::simd;
    const zdsp_sumdiff_gains weights = *gains;
    std::int32_t i = 0;
    for (; i + kLanes <= num_frames; i += kLanes) {
        // Both channels are loaded before either is stored, so the outputs may overwrite the
        // inputs.
        const auto [left, right] = weigh(weights, load(inputs[0] + i), load(inputs[1] + i));
        store(outputs[0] + i, left);
        store(outputs[1] + i, right);
    }
    for (; i < num_frames; ++i) {
        const auto [left, right] = weigh(weights, inputs[0][i], inputs[1][i]);
        outputs[0][i] = left;
        outputs[1][i] = right;
    }
}
