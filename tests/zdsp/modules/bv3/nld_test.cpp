/*
 * Checks the harmonic generator in its parts and as a whole. The transfer curve and the level
 * detector are compared with double precision models written out here, the lookup table with
 * values worked out by hand, and the complete device through the spectrum, peak and delay of its
 * output. The device struct holds the memory, so the nld pointer is valid only as long as the
 * struct lives. Samples are processed in place, and state carries over between runs until a reset.
 */
#include "zdsp/modules/bv3/nld.h"

#include "tests/support/Signals.h"
#include "tests/zdsp/core/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace zelvo::test;

constexpr int k_rate = 12000;
// A range of 2 leaves only the square term, and the fields not named are zero. The limit of 20 dB
// is 10, far above what these test signals reach.
constexpr zdsp_nld_parameters k_second_harmonic{.harmonics_enable = true,
                                                .range = 2,
                                                .soft_limit = 20,
                                                .attack_ms = 6,
                                                .release_ms = 100,
                                                .hold_ms = 3,
                                                .lookahead_time_ms = 3};

struct device {
    explicit device(const zdsp_nld_parameters& settings, int rate = k_rate) {
        zdsp_nld_init(&nld, 20, 4, 6, 100, 3, 0.8f, 3, memory.running());
        zdsp_nld_prepare(nld, rate);
        zdsp_nld_set_parameters(nld, &settings);
    }

    // The signal is taken by value, so the caller keeps its input while the copy is processed in
    // place, in pieces of up to 200 samples.
    Signal run(Signal samples) const {
        for (size_t start = 0; start < samples.size(); start += 200)
            zdsp_nld_process(nld, &samples[start],
                             static_cast<int>(std::min<size_t>(200, samples.size() - start)));
        return samples;
    }

    Placement memory{zdsp_nld_get_memory_size()};
    zdsp_nld* nld = nullptr;
};

// Models the table of 1025 points over inputs from -5 to 5, with input 0 at index 512. The weights
// belong to the powers 2 to 5. A range of 2.5 gives the third power half its weight, and a slope
// of -20 gives each further power a tenth of the one before.
std::vector<double> reference_curve(const zdsp_nld_parameters& settings,
                                    const std::array<double, 4>& weights) {
    // At 0 both kinds of power weigh 1. At 1 the even ones weigh 2 and the odd ones nothing.
    const double even = 1 + std::sin(std::numbers::pi / 2 * settings.oddeven);
    const double limit = fromDb(settings.soft_limit);
    std::vector<double> y(1025);
    for (const int side : {1, -1}) {
        // Walks outwards from the centre. Once the curve has passed the limit, it keeps that value
        // to the end of its side. For x * x + x * x * x and a limit of 0.1 this happens just
        // beyond -0.41, although the sum is back at 0 for x = -1.
        double stuck = 0;
        for (int i = 0; i <= 512; ++i) {
            double value = 0;
            for (int power = 2; power <= 5; ++power)
                value += (power % 2 == 0 ? even : 2 - even) * weights[power - 2] *
                         std::pow(side * i * 5.0 / 512, power);
            if (stuck == 0 && std::abs(value) > limit)
                stuck = std::copysign(limit, value);
            y[512 + side * i] = stuck != 0 ? stuck : value;
        }
    }
    // A one-pole low-pass with its time constant in units of input, of which one holds 102.4
    // points. Softness 0 gives c = 0, and the recursion returns the curve unchanged.
    const double c = 2 * settings.softness * 102.4;
    // The second pass runs over the reversed curve, so the shifts of the two passes cancel. The
    // second reversal restores the order.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<double> u = y;
        for (size_t i = 1; i < y.size(); ++i)
            y[i] = (u[i] + u[i - 1] - (1 - c) * y[i - 1]) / (1 + c);
        std::ranges::reverse(y);
    }
    // Smoothing lifts the bottom of an even curve. Taking the centre away brings input 0 back to
    // output 0, so silence stays silent.
    const double centre = y[512];
    for (double& value : y)
        value = (value - centre) * fromDb(settings.gain);
    return y;
}

TEST(Nld, CurvesMatchADoublePrecisionBuild) {
    const struct {
        zdsp_nld_parameters settings;
        std::array<double, 4> weights;
    } cases[] = {
        {{.range = 2.5f, .soft_limit = 6, .softness = 0.2f}, {1, 0.5, 0, 0}},
        {{.slope = -20, .range = 5, .oddeven = -0.6f, .soft_limit = 0, .gain = 3, .softness = 1},
         {1, 0.1, 0.01, 0.001}},
        {{.range = 4, .oddeven = 1, .soft_limit = 20}, {1, 1, 1, 0}},
        // Passes the limit on the negative side, and would come back.
        {{.range = 3, .soft_limit = -20, .softness = 0.01f}, {1, 1, 0, 0}},
        {{.range = 0.9f, .softness = 0.2f}, {0, 0, 0, 0}},
    };
    device subject({}); // one device for all, as each record must replace the last one's curve
    for (const auto& [settings, weights] : cases) {
        zdsp_nld_set_parameters(subject.nld, &settings);
        const Samples table(zdsp_lookup_table_values(subject.nld->harmonic_curve->table), 1025);
        EXPECT_LT(maxError(table, reference_curve(settings, weights)), 1e-3 * fromDb(settings.soft_limit));
        EXPECT_EQ(table[512], 0);
    }
}

TEST(Nld, TablesInterpolateAndContinueTheirEndSegments) {
    const zdsp_lookup_table_config config{3, -1, 1};
    Placement memory(zdsp_lookup_table_get_memory_size(&config));
    zdsp_lookup_table* table = nullptr;
    zdsp_lookup_table_init(&table, &config, memory.running());
    std::ranges::copy(std::array{2.0f, 0.0f, 1.0f}, zdsp_lookup_table_values(table));
    // -3 continues the first segment, whose slope is -2, to 2 + 2 * 2 = 6. 1e20 continues the last
    // one, whose slope is 1.
    Signal samples{-3, -0.25f, 0.5f, 1, 1e20f, NAN};
    zdsp_lookup_table_interpolate(table, samples.data(), 6);
    // NaN never equals itself, so it is checked alone and removed before the comparison.
    EXPECT_TRUE(std::isnan(samples.back()));
    samples.pop_back();
    EXPECT_EQ(samples, (Signal{6, 0.5f, 0.5f, 1, 1e20f}));
}

TEST(Nld, SquaresASineIntoItsOctaveAtAnyLevel) {
    for (const double amplitude : {0.5, 0.05}) {
        const Signal output = device(k_second_harmonic).run(sine(2 * k_rate, 60, k_rate, amplitude));
        // A plain square of a sine has half the square of its amplitude, and the quieter tone
        // would come out 40 dB lower. Here it must be only 20 dB lower, so the curve has to see a
        // signal scaled by its level.
        EXPECT_NEAR(toDb(amplitudeAt(tail(output, k_rate), 120, k_rate)), toDb(amplitude / 2), 0.5);
        EXPECT_LT(amplitudeAt(tail(output, k_rate), 60, k_rate), amplitude * 1e-3);
    }
}

TEST(Nld, ClipLimitsTheOutputAndDisabledItPassesItsInput) {
    const Signal input = sine(k_rate, 60, k_rate, 0.5);
    zdsp_nld_parameters settings = k_second_harmonic;
    settings.clip_enable = true;
    settings.clip_soft_limit = -20;
    EXPECT_NEAR(peak(device(settings).run(input)), 0.1, 1e-6);

    settings.harmonics_enable = false;
    EXPECT_EQ(device(settings).run(input), input);
    EXPECT_EQ(zdsp_nld_get_latency(device(settings).nld), 0);
}

/// The levels of a free release from a power of 1, with the transition matrix in its textbook forms.
std::vector<double> reference_release(double shape, size_t length) {
    // The detector smooths power, and the root at the end doubles its time constants as seen in
    // the level. Hence 3 and 50 ms stand for the 6 and 100 ms given to tune.
    const double attack = 0.003;
    const double tau = 0.05;
    const double period = 1.0 / k_rate;
    const double mass = 0.25 * tau * tau * shape;
    const double sigma = -0.5 * tau / mass;
    // The sign under the root is that of 1 - shape. Below 1 the release has two real rates and
    // uses sinh and cosh, above 1 it swings and uses sin and cos. At 1 the root vanishes, and
    // period is the limit of sin(w * period) / w.
    const double w = std::sqrt(std::abs(sigma * sigma - 1 / mass));
    const double decay = std::exp(sigma * period);
    const double odd = decay * (shape == 1  ? period
                                : shape < 1 ? std::sinh(w * period) / w
                                            : std::sin(w * period) / w);
    const double even = decay * (shape == 1 ? 1 : shape < 1 ? std::cosh(w * period) : std::cos(w * period));
    double first = 0.5 + tau * 0.5;
    double second = 0;
    std::vector<double> levels(length);
    for (double& level : levels) {
        first = (even + sigma * odd) * first - odd * second;
        // Reads the first state already updated, so these two lines cannot change places.
        second = (even - sigma * odd) * second + odd / mass * first;
        level = std::sqrt((attack + tau) / tau * (first + tau * second));
    }
    return levels;
}

TEST(Nld, DetectorReleasesByItsShape) {
    const Signal silence(1200);
    Signal levels(silence.size());
    for (const float shape : {0.8f, 1.0f, 1.2f, 0.0f}) {
        zdsp::bv3::level_detector detector;
        detector.tune({6, 100, shape}, k_rate);
        detector.process(silence.data(), levels.data(), 1200);
        // Shape 0 would make the mass zero and the model divide by it. That case is a simple decay
        // instead: 1200 samples are 0.1 s, two time constants of 50 ms.
        if (shape > 0)
            EXPECT_LT(maxError(levels, reference_release(shape, 1200)), 1e-4) << shape;
        else
            EXPECT_NEAR(levels.back(), std::sqrt(0.5 * std::exp(-2.0)), 1e-4);
    }
}

TEST(Nld, ValuesBelowTheirRangesStayFinite) {
    Signal bursts = noise(4000, 1.0);
    std::fill_n(bursts.begin() + 1000, 1000, 0.0f);
    for (const int rate : {2000, k_rate}) {
        for (const float shape : {0.0f, 1e-6f, 0.8f, 3.0f}) {
            // In the model above this softness gives c = -1.024, and the recursion would multiply
            // by about 84 at each point.
            const device subject({.harmonics_enable = true, .range = 5, .softness = -0.005f, .hold_ms = -1},
                                 rate);
            // The shape is set by its own field, because a whole record does not change it, as the
            // last test shows.
            zdsp_nld_set_float_param(subject.nld, zdsp_nld_parameters_ls_rel_shape_tag, shape);
            EXPECT_TRUE(allFinite(subject.run(bursts))) << rate << ' ' << shape;
        }
    }
}

TEST(Nld, ReportsTheLookaheadInUse) {
    // 3 ms at 11025 Hz are 33.075 samples, cut to 33. 50 ms at 24000 Hz would be 1200, but 600 is
    // the most that is used.
    for (const auto& [rate, lookahead_ms, samples] :
         {std::tuple{11025, 3.0f, 33}, {12000, 50.0f, 600}, {24000, 50.0f, 600}}) {
        zdsp_nld_parameters settings = k_second_harmonic;
        settings.lookahead_time_ms = lookahead_ms;
        const device subject(settings, rate);
        const Signal output = subject.run(impulse(1000));
        EXPECT_EQ(zdsp_nld_get_latency(subject.nld), samples);
        EXPECT_EQ(std::ranges::find_if(output, [](float x) { return x != 0; }) - output.begin(), samples);
    }
}

TEST(Nld, SingleFieldsAddUpToTheWholeRecord) {
    const device whole({true, -3, 4.5f, 0.3f, 2, -1, 0.4f, true, -6, 0.9f, 10, 50, 7, 5, 0.1f});
    const device single({});
    const float values[] = {1, -3, 4.5f, 0.3f, 2, -1, 0.4f, 1, -6, 0.9f, 10, 50, 7, 5};
    for (std::uint32_t field = 1; field <= std::size(values); ++field)
        zdsp_nld_set_float_param(single.nld, field, values[field - 1]);
    // One device got its settings in a single call and the other passed through fourteen steps.
    // The reset removes what those steps left in the state, so the outputs can be compared
    // exactly.
    zdsp_nld_reset(whole.nld);
    zdsp_nld_reset(single.nld);
    EXPECT_EQ(single.run(noise(2000)), whole.run(noise(2000)));

    zdsp_nld_parameters stored{};
    zdsp_nld_get_parameters(whole.nld, &stored);
    // Two fields do not read back as given: this one returns the 0.4 of softness, and the shape
    // keeps the 0.8 from the init call.
    EXPECT_EQ(stored.clip_softness, 0.4f);
    EXPECT_EQ(stored.ls_rel_shape, 0.8f);
}

} // namespace
