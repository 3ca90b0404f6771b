/*
 * Tests the converter that takes blocks at two or four times a base rate down to it and back up.
 * In each block convertDown() comes first and leaves 1024 low-rate samples at the start of the
 * buffer, where convertUp() finds them. The high band passes around the processors and must wait
 * for their latency, so the tests compare with a slow reference, locate an impulse and try
 * latencies beyond the delay lines.
 */
#include "engine/RateConverter.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace zelvo::test;
using Doubles = std::vector<double>;

/// Runs a signal down and up around a stand-in for the processors: a gain and a delay.
Signal convert(Signal signal, int factor, int latency, float gain = 1.0f) {
    // The signal's length must be a multiple of this, since each buffer covers a whole block of
    // it.
    const int length = 1024 * factor;
    RateConverter converter;
    converter.setup(48000 * factor, 48000, length, 1, 1);
    converter.setChainLatency(latency);
    // Starts with `latency` zeros. Pushing before taking the front makes a delay of exactly that
    // many samples, and with 0 each sample comes straight back.
    std::deque<float> chain(latency);
    for (size_t start = 0; start < signal.size(); start += length) {
        float* samples = &signal[start];
        juce::AudioBuffer<float> buffer(&samples, 1, length);
        converter.convertDown(buffer);
        for (int i = 0; i < 1024; ++i) {
            chain.push_back(gain * samples[i]);
            samples[i] = chain.front();
            chain.pop_front();
        }
        converter.convertUp(buffer);
    }
    return signal;
}

// Half of a symmetric filter, with the centre as its last value. referenceStep() mirrors it: these
// 15 values become 29 taps, and the 26 of kFinalHalf become 51.
const Doubles kFirstHalf = {0.000316744205, 0.00105397066,  0.000580526015, -0.00258799363, -0.0059413854,
                            -0.00228182273, 0.0107753444,   0.020201508,    0.00505626015,  -0.0344890282,
                            -0.0574791022,  -0.00780455582, 0.125541061,    0.275962561,    0.3423011};
const Doubles kFinalHalf = {0.000368377834, 0.000612597214,  -0.000629073649, -0.00132659508, 0.000196564419,
                            0.00259264931,  0.00115088862,   -0.00359546393,  -0.00392529042, 0.00340748904,
                            0.00791506469,  -0.000717463496, -0.0121148201,   -0.00560331857, 0.0145058138,
                            0.0160108153,   -0.0121645136,   -0.0298449565,   0.00131478161,  0.045227211,
                            0.0237537343,   -0.0593918487,   -0.0791489482,   0.0694014952,   0.308777422,
                            0.426983118};

double sampleAt(const Doubles& signal, int index) {
    return index < 0 ? 0.0 : signal[index];
}

/// One step by direct convolution, around `inner`, which is `innerDelay` low-rate samples late.
Doubles referenceStep(const Doubles& input, const Doubles& half, int innerDelay, auto inner) {
    Doubles taps = half;
    taps.insert(taps.end(), half.rbegin() + 1, half.rend());
    // The zero makes the count even, 30 or 52, so that the taps split equally between even and odd
    // frames.
    taps.push_back(0.0);
    const auto entries = static_cast<int>(taps.size());
    const auto count = static_cast<int>(input.size());

    Doubles high(count);
    Doubles low;
    for (int i = 0; i < count; ++i) {
        double lowPassed = 0;
        for (int age = 0; age < entries; ++age)
            lowPassed += taps[age] * sampleAt(input, i - age);
        // The high band is what the low-pass leaves of the input at the filter's centre, 14 or 25
        // frames back.
        high[i] = sampleAt(input, i - (entries / 2 - 1)) - lowPassed;
        if (i % 2 == 1)
            low.push_back(lowPassed);
    }
    low = inner(low);

    Doubles output(count);
    for (int i = 0; i < count; ++i) {
        // Lines the bands up. With 52 entries the high band is 25 + 22 + 2 * innerDelay frames
        // late, with 30 it is 14 + 11 + 2 * innerDelay. Around an inner step of 47 that gives 25 +
        // 94 = 119.
        output[i] = sampleAt(high, i - (entries / 2 + 2 * innerDelay - 4));
        // Even frames take the even taps and odd frames the odd ones, starting at 2 or 3 and
        // wrapping to 0 or 1 at the last age. The factor 2 makes up for the low samples that were
        // dropped.
        for (int age = 0; age < entries / 2; ++age)
            output[i] += 2 * taps[(2 * age + 2) % entries + i % 2] * sampleAt(low, i / 2 - age);
    }
    return output;
}

TEST(RateConverter, MatchesDirectConvolution) {
    constexpr int kLatency = 37;
    const auto chain = [](Doubles signal) {
        signal.insert(signal.begin(), kLatency, 0.0);
        for (double& sample : signal)
            sample *= 0.5;
        return signal;
    };
    const auto finalStep = [&](const Doubles& signal) {
        return referenceStep(signal, kFinalHalf, kLatency, chain);
    };

    const Signal input = noise(size_t{3} * 4096);
    const Doubles exact(input.begin(), input.end());
    EXPECT_LT(maxError(convert(input, 2, kLatency, 0.5f), finalStep(exact)), 2e-6);
    EXPECT_LT(maxError(convert(input, 4, kLatency, 0.5f),
                       referenceStep(exact, kFirstHalf, 47 + 2 * kLatency, finalStep)),
              2e-6);
}

TEST(RateConverter, BothBandsOfAnImpulseArriveTogetherUpToTheLongestLatency) {
    for (const auto& [factor, latency] :
         {std::pair{2, 0}, {2, 700}, {2, 32756}, {4, 0}, {4, 3000}, {4, 16357}}) {
        // The late impulses make the delay lines wrap.
        const size_t start = latency > 1000 ? 4000 : 0;
        // The latency counts low-rate samples and scales with the factor: for 2 and 700 the peak
        // is due at 47 + 1400 = 1447. Bands that missed each other would lower it.
        const size_t expected = start + (factor == 2 ? 47 : 119) + static_cast<size_t>(factor) * latency;
        const Signal output = convert(impulse((expected / 4096 + 1) * 4096, start), factor, latency);
        EXPECT_EQ(peakIndex(output), expected) << factor << ", " << latency;
        EXPECT_GT(peak(output), 0.93) << factor << ", " << latency;
    }
}

TEST(RateConverter, ALatencyBeyondItsDelayLinesWrapsWithinThem) {
    const Signal input = noise(size_t{24} * 4096);
    // Tells the converter a latency without delaying by it; convert() would need a queue of 2^30
    // samples here.
    const auto convertAlone = [&](int factor, int latency) {
        const int length = 1024 * factor;
        RateConverter converter;
        converter.setup(48000 * factor, 48000, length, 1, 1);
        converter.setChainLatency(latency);
        Signal signal = input;
        for (size_t start = 0; start < signal.size(); start += static_cast<size_t>(length)) {
            float* samples = &signal[start];
            juce::AudioBuffer<float> buffer(&samples, 1, length);
            converter.convertDown(buffer);
            converter.convertUp(buffer);
        }
        return signal;
    };
    // Twice and four times 2^30 frames are whole numbers of delay lines.
    for (const int factor : {2, 4})
        EXPECT_EQ(convertAlone(factor, (1 << 30) + 700), convertAlone(factor, 700)) << factor;
}

TEST(RateConverter, KnowsTheTwoFamiliesOfRates) {
    for (const int rate : {44100, 48000})
        for (const int factor : {1, 2, 4})
            EXPECT_EQ(getProcessingRate(rate * factor), rate);
    // Multiples other than 1, 2 and 4 give 0 too: 144000 is 3 * 48000 and 384000 is 8 * 48000.
    for (const int rate : {0, -48000, 32000, 144000, 384000})
        EXPECT_EQ(getProcessingRate(rate), 0);
}

} // namespace
