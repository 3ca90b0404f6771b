/*
 * Checks SoftClipper and WaveShaper against formulas computed in double precision. For types
 * without memory, `expectCurve` sends noise through process and applies the formula to each
 * sample. Types that depend on the level are checked with `envelopeOf`, a model of the level
 * detector: the curve is applied to the input divided by that level, and the result is multiplied
 * by it again.
 */
#include "dsp/shapers/SoftClipper.h"
#include "dsp/shapers/WaveShaper.h"

#include "tests/support/Parameters.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace zelvo::test;
using Curve = std::function<double(double)>;

constexpr double kRate = 48000.0;
const double kSoft = fromDb(-3.0);

// Beyond `from`, a rational approximation of tanh bends the curve towards `ceiling`. At t = 3 the
// fraction is 3 * 36 / 108 = 1, so the cap on t lets the curve meet the ceiling exactly and stay
// there. The two limits must differ, or t divides by zero. With a ceiling below `from`, t turns
// negative, the cap no longer acts and the curve keeps rising.
double soft(double x, double from = kSoft, double ceiling = 1.0) {
    const double t = std::min((std::abs(x) - from) / (ceiling - from), 3.0);
    return std::abs(x) < from
               ? x
               : std::copysign(from + (ceiling - from) * t * (27 + t * t) / (27 + 9 * t * t), x);
}

// The second term cancels the first at x = 0, so silence stays silent. Both x = q and q = 0 give 0
// / 0. Far below zero the first term vanishes, which leaves about -0.911 at the default values.
double tube(double x, double dist = 1.08, double q = 0.03) {
    return (x - q) / (1.0 - std::exp(-dist * (x - q))) + q / (1.0 - std::exp(dist * q));
}

double tanhFrom(double x, double knee) {
    return std::abs(x) < knee
               ? x
               : std::copysign(knee + (1 - knee) * std::tanh((std::abs(x) - knee) / (1 - knee)), x);
}

struct StaticCase {
    const char* settings;
    Curve curve;
    // Zero asks for bit-identical output, as expected of settings that leave the signal alone.
    double tolerance;
    double amplitude = 3.9;
};

template <class Shaper>
void expectCurve(Shaper& shaper, const StaticCase& c) {
    Signal signal = noise(4001, c.amplitude);
    signal[0] = 1.0f;
    // The expected values are taken before process runs, because it writes its output over the
    // input.
    std::vector<double> expected;
    for (const float x : signal)
        expected.push_back(c.curve(x));
    float* channel = signal.data();
    shaper.process(&channel, static_cast<int>(signal.size()), 1);
    EXPECT_LE(maxError(signal, expected), c.tolerance) << c.settings;
}

const Curve kIdentity = [](double x) { return x; };
const Curve kFullScaleClip = [](double x) { return std::clamp(x, -1.0, 1.0); };

TEST(SoftClipper, FollowsItsClosedForms) {
    // Input gain acts before the curve and output gain after it. With a soft limit of 0 dB, `soft`
    // would divide by zero, so a plain clamp is the expected curve there.
    const StaticCase cases[] = {
        {"", kIdentity, 0.0},
        {"bypass='0'", [](double x) { return soft(x); }, 1e-4, 10.0},
        {"bypass='0' gaindB='3' softlimitdB='-12' hardlimitdB='-2' outGaindB='-6'",
         [](double x) { return fromDb(-6) * soft(fromDb(3) * x, fromDb(-12), fromDb(-2)); }, 1e-4},
        {"bypass='0' softlimitdB='-1' hardlimitdB='-9'",
         [](double x) { return soft(x, fromDb(-1), fromDb(-9)); }, 1e-4},
        {"bypass='0' softlimitdB='0'", kFullScaleClip, 5e-3},
        {"bypass='0' cliptype='2' hardlimitdB='-6'",
         [](double x) { return std::clamp(x, -fromDb(-6), fromDb(-6)); }, 5e-3},
        {"bypass='0' cliptype='0' gaindB='12'", kIdentity, 1e-4, 5.0},
    };
    for (const StaticCase& c : cases) {
        SoftClipper clipper;
        GroupHost host(clipper);
        loadSettings(clipper, c.settings);
        expectCurve(clipper, c);
    }
}

TEST(SoftClipper, KeepsSilenceAndStaysInsideItsTableForAnyInput) {
    SoftClipper clipper;
    GroupHost host(clipper);
    setParam(clipper, "bypass", 0);
    setParam(clipper, "hardlimitdB", -2.0);
    // Nothing is expected of the last two outputs; the NaN and the infinity only have to go
    // through process.
    Signal signal{0.0f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity()};
    float* channel = signal.data();
    clipper.process(&channel, 5, 1);
    EXPECT_EQ(signal[0], 0.0f);
    EXPECT_NEAR(signal[1], fromDb(-2.0), 1e-6);
    EXPECT_NEAR(signal[2], -fromDb(-2.0), 1e-6);
}

struct PreparedShaper : WaveShaper {
    explicit PreparedShaper(const juce::String& settings, int numChannels = 1) {
        // The `host` member is initialised before this body runs, so the shaper already has its
        // host when the settings arrive.
        loadSettings(*this, "bypass='0' " + settings);
        prepare(kRate, 250, numChannels);
    }

    GroupHost host{*this};
};

TEST(WaveShaper, StaticTypesFollowTheirClosedForms) {
    // Type 7 at half mix shows a rectifier: -2 gives -1 + 1 = 0, and 2 gives 1 + 1 = 2. For a Q of
    // 0 the formula has no value, so 0.001 takes its place.
    const StaticCase cases[] = {
        {"cliptype='0' outGaindB='6'", kIdentity, 0.0},
        {"cliptype='1'", [](double x) { return soft(x); }, 1e-4},
        {"cliptype='1' softlimitdB='0'", kFullScaleClip, 5e-3},
        {"cliptype='2' gaindB='6' mix='0.25' outGaindB='-3'",
         [](double x) {
             return fromDb(-3) * (0.75 * x + 0.25 * (x < 0 ? soft(fromDb(6) * x) : fromDb(6) * x));
         },
         1e-4},
        {"cliptype='5'", [](double x) { return tube(x); }, 1e-4},
        {"cliptype='5' dist='0.01' Q='0'", [](double x) { return tube(x, 0.01, 0.001); }, 5e-3},
        {"cliptype='5' dist='10' Q='-5'", [](double x) { return tube(x, 10.0, -5.0); }, 5e-3},
        {"cliptype='7' mix='0.5'", [](double x) { return std::max(x, 0.0); }, 1e-6},
    };
    for (const StaticCase& c : cases) {
        PreparedShaper shaper(c.settings);
        expectCurve(shaper, c);
    }
}

TEST(WaveShaper, OnlyABulkUpdateRebuildsTheTable) {
    PreparedShaper shaper("cliptype='1'");
    setParam(shaper, "cliptype", 5);
    // The single parameter change has not reached the curve yet, so type 1 still sounds here.
    expectCurve(shaper, {"before", [](double x) { return soft(x); }, 1e-4});
    shaper.endParamsUpdate();
    expectCurve(shaper, {"after", [](double x) { return tube(x); }, 1e-4});
}

// The share of the remaining distance covered per sample: 5 ms are 240 samples, which gives about
// 0.00416.
double onePole(double timeMs) {
    return 1.0 - std::exp(-1000.0 / (kRate * timeMs));
}

/// At the default times and floor.
std::vector<double> envelopeOf(const Signal& left, const Signal& right) {
    std::vector<double> envelope;
    double held = 0.0, released = 0.0, output = 0.0;
    int counter = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        const double level = std::max(std::abs(left[i]), std::abs(right[i]));
        // A level that reaches the held one restarts the hold of 960 samples, or 20 ms. Once the
        // counter is down to 0, `held` follows the falling level directly until the next rise.
        counter = level >= held ? 960 : std::max(counter - 1, 0);
        if (level >= held || counter == 0)
            held = level;
        // The maximum lets rises through at once, while falls approach the target over 20 ms. The
        // 0.01 keeps the target above zero in silence.
        released = std::max(0.01 + held, released + onePole(20.0) * (0.01 + held - released));
        envelope.push_back(output += onePole(5.0) * (released - output));
    }
    return envelope;
}

TEST(WaveShaper, EnvelopeTypesFollowADoubleModel) {
    // A swell that is cut off, so that attack, hold and release all show.
    Channels input{sine(4000, 300.0, kRate), sine(4000, 470.0, kRate, 0.8), noise(4000)};
    // The gain climbs from 0.02 to about 0.84 and then drops to 0.4. The remaining 2500 samples
    // outlast the hold, so the release shows too.
    for (size_t i = 0; i < 4000; ++i)
        for (size_t c = 0; c < 2; ++c)
            input[c][i] *= i < 1500 ? 0.02f * std::pow(1.0025f, static_cast<float>(i)) : 0.4f;
    input[0][0] = input[1][0] = 0.0f;
    const std::vector<double> envelope = envelopeOf(input[0], input[1]);

    const double hard = fromDb(-1.0);
    const std::pair<int, Curve> cases[] = {{3, [&](double x) { return x < 0 ? soft(x, kSoft, hard) : x; }},
                                           {4, [&](double x) { return std::clamp(x, -hard, hard); }},
                                           {6, [](double x) { return tube(x); }},
                                           {8, [](double x) { return tanhFrom(x, kSoft); }},
                                           {9, [&](double x) { return tanhFrom(x, x < 0 ? kSoft : hard); }}};
    for (const auto& [type, curve] : cases) {
        PreparedShaper shaper("hardlimitdB='-1' gaindB='2' cliptype='" + juce::String(type) + "'", 2);
        Channels output = input;
        shaper.process(pointers(output).data(), 4000, 3);
        for (size_t c = 0; c < 2; ++c) {
            std::vector<double> expected;
            for (size_t i = 0; i < 4000; ++i) {
                const double level = envelope[i] + (type == 4 ? 0.0 : 0.001);
                // The curve works relative to the level: at a level of 0.5, type 4 clips at 0.891
                // * 0.5, or about 0.446.
                expected.push_back(level * curve(fromDb(2.0) * input[c][i] / level));
            }
            EXPECT_LT(maxError(output[c], expected), 1e-3) << type;
        }
        // The shaper was prepared for two channels but given three, and must leave the third
        // untouched.
        EXPECT_EQ(output[2], input[2]);
    }
}

TEST(WaveShaper, SlewsEachChannelOnItsOwn) {
    PreparedShaper shaper("cliptype='10' envattack='0' mix='0.5'", 2);
    setParam(shaper, "envrelease", 2.0);
    Channels channels{impulse(600), impulse(600, 300)};
    shaper.process(pointers(channels).data(), 600, 2);
    EXPECT_EQ(channels[0][0], 1.0f);
    // 2 ms are 96 samples, so after 288 the slewed signal has fallen to exp(-3). The dry impulse
    // is over by then, and half mix halves the rest.
    EXPECT_NEAR(channels[0][288], 0.5 * std::exp(-3.0), 1e-5);
    EXPECT_EQ(channels[1], delayed(channels[0], 300));
}

} // namespace
