/*
 * Expands half of a symmetric low-pass into the three tap lists that a converter stage applies.
 * `makeDesign` mirrors the half, derives the complementary high-pass from it, and splits the full
 * filter into two interpolator phases of equal length.
 */
#include "engine/RateFilterDesign.h"

#include <algorithm>
#include <span>

namespace {

// Each low-pass up to its centre tap.
constexpr float kFirstStepLowPass[] = {0.000316744205f, 0.00105397066f,  0.000580526015f, -0.00258799363f,
                                       -0.0059413854f,  -0.00228182273f, 0.0107753444f,   0.020201508f,
                                       0.00505626015f,  -0.0344890282f,  -0.0574791022f,  -0.00780455582f,
                                       0.125541061f,    0.275962561f,    0.3423011f};
constexpr float kFinalStepLowPass[] = {
    0.000368377834f, 0.000612597214f, -0.000629073649f, -0.00132659508f, 0.000196564419f, 0.00259264931f,
    0.00115088862f,  -0.00359546393f, -0.00392529042f,  0.00340748904f,  0.00791506469f,  -0.000717463496f,
    -0.0121148201f,  -0.00560331857f, 0.0145058138f,    0.0160108153f,   -0.0121645136f,  -0.0298449565f,
    0.00131478161f,  0.045227211f,    0.0237537343f,    -0.0593918487f,  -0.0791489482f,  0.0694014952f,
    0.308777422f,    0.426983118f};

// One minus the centre tap of the low-pass: 1 - 0.3423011. The two filters then add up to a
// delayed impulse, on which the stage's subtraction depends.
constexpr float kFirstStepHighPassCentre = 0.657698929f;
constexpr float kFinalStepHighPassCentre = 0.573016882f;

RateFilterDesign makeDesign(std::span<const float> halfLowPass, float highPassCentre) {
    std::vector<float> lowPass(halfLowPass.begin(), halfLowPass.end());
    // Skips the centre tap, which must not occur twice: 26 half taps give 51. The zero after them
    // makes 52, so that both phases get 26.
    lowPass.insert(lowPass.end(), halfLowPass.rbegin() + 1, halfLowPass.rend());
    lowPass.push_back(0.0f);

    RateFilterDesign design{static_cast<int>(lowPass.size())};
    for (const float tap : halfLowPass)
        design.highPass.push_back(-tap);
    design.highPass.back() = highPassCentre;

    // The first tap of each phase weighs the oldest sample. The high band's delay is matched to that.
    std::rotate(lowPass.begin(), lowPass.begin() + 2, lowPass.end());
    for (size_t i = 0; i < lowPass.size(); i += 2) {
        // Doubled, because each phase holds only every second tap and so about half of the
        // filter's gain. After the rotation the first even tap is the low-pass's third: 2 *
        // -0.000629 = -0.001258 in the final step.
        design.evenPhase.push_back(2.0f * lowPass[i]);
        design.oddPhase.push_back(2.0f * lowPass[i + 1]);
    }
    return design;
}

} // namespace

RateFilterDesign RateFilterDesign::firstStep() {
    return makeDesign(kFirstStepLowPass, kFirstStepHighPassCentre);
}

RateFilterDesign RateFilterDesign::finalStep() {
    return makeDesign(kFinalStepLowPass, kFinalStepHighPassCentre);
}
