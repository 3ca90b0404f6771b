/*
 * Checks the gain of multi-band dynamics against closed formulas and against a double precision
 * model. `Rig` owns the processor, loads settings as XML and prepares it, and its `run` feeds a
 * copy of the input as the side chain. Gains are read either from settled constant levels or,
 * sample by sample, from a quiet probe next to the louder signal. `Model` repeats the control path
 * once per tick of 32 samples: level, static curve, hold, release and attack. Other tests cover
 * latency, coupling between bands and the cases where audio passes unchanged.
 */
#include "dsp/dynamics/MultiBandDynamics.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Parameters.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

namespace {

using namespace zelvo::test;

constexpr float kRate = 48000.0f;
constexpr int kBlock = 1024;
constexpr int kTick = 32;
constexpr const char* kInstant = " attack='0' release='0' holdTimeMs='0' ";

juce::String band(const juce::String& settings, const juce::String& tag = "d") {
    // Bands are bypassed unless told otherwise, so the helper switches the bypass off.
    return "<" + tag + " bypass='0' " + settings + "/>";
}

struct Rig : DynamicsOwner {
    explicit Rig(const juce::String& children, int numBands = 1, int channelsPerBand = 1, int tick = kTick)
        : dynamics(this, numBands, tick) {
        loadSettings(dynamics, "", children);
        dynamics.prepare(kRate, kBlock, channelsPerBand);
    }
    virtual ~Rig() = default;
    void updateLatency() override { reportedLatency = dynamics.getLatency(); }
    juce::String describe() const override { return "rig"; }

    // The length must be a multiple of `kBlock`, since full blocks are handed over. The side chain
    // is copied up front, so detection sees the signal before any gain.
    Channels run(Channels channels) {
        Channels sideChain = channels;
        for (size_t start = 0; start < channels[0].size(); start += kBlock) {
            const auto main = pointers(channels, start), side = pointers(sideChain, start);
            const AllocationCounter allocations;
            dynamics.processWithSideChain(main.data(), side.data(), kBlock);
            EXPECT_EQ(allocations.count(), 0);
        }
        return channels;
    }

    /// Of the first channel, after constant levels.
    double gainDbAfter(std::initializer_list<double> levelsDb, size_t numBlocks = 2) {
        Channels input;
        // The samples are negative, so the detector has to work on magnitudes. As the level is
        // constant, the last output sample over the last input sample is the gain, whatever the
        // latency.
        for (const double levelDb : levelsDb)
            input.emplace_back(numBlocks * kBlock, static_cast<float>(-fromDb(levelDb)));
        return toDb(run(input)[0].back() / input[0].back());
    }

    // Members are built in this order: the log is captured before the dynamics exist, and the host
    // needs them built.
    LogCapture log;
    MultiBandDynamics dynamics;
    GroupHost host{dynamics};
    int reportedLatency = -1;
};

// Reduction in dB, with the knee starting at the threshold instead of straddling it. For ratio 4
// and a knee of 6 both branches give 2.25 at an excess of 6, so the curve has no jump.
double kneeCurve(double excessDb, double ratio, double kneeDb) {
    const double excess = std::max(excessDb, 0.0);
    return (1.0 - 1.0 / ratio) *
           (excess <= kneeDb ? excess * excess / (2.0 * kneeDb) : excess - kneeDb / 2.0);
}

TEST(Dynamics, SettledGainsFollowTheStaticCurves) {
    const juce::String common = juce::String(kInstant) +
                                "threshold='-24' ratio='4' kneeWidth='6' inputGaindB='4' "
                                "makeup='2' maximumGainChangedB='15' dryWetMix='0.2' rmsAveragingTimeMs='0' ";
    constexpr double kDrive = 0.5;
    for (const juce::String detector : {"rmsMode='0' ", "rmsMode='1' "}) {
        for (int levelDb = -56; levelDb <= 0; levelDb += 4) {
            const auto gainDb = [&](int mode) {
                Rig rig(band(common + detector + "operatingMode='" + juce::String(mode) + "'"));
                rig.dynamics.setDrive(kDrive);
                return rig.gainDbAfter({static_cast<double>(levelDb)}, 1);
            };
            // In mode 1 the drive scales input gain, threshold and makeup alike. At 0 dB the
            // excess is 0.5 * 28 = 14 and the reduction 0.75 * 11 = 8.25; the gain of 3 - 8.25 dB
            // is then joined by 0.2 of dry signal.
            const double compression = std::min(kneeCurve(levelDb + kDrive * (4 + 24), 4, 6), 15.0);
            EXPECT_NEAR(gainDb(1), toDb(0.2 + fromDb(kDrive * 6 - compression)), 0.13) << levelDb;
            // Mode 2 takes off the excess one for one and ignores drive and mix: at -20 dB the
            // excess is 8 and the gain -2 dB.
            EXPECT_NEAR(gainDb(2), 6 - std::clamp(levelDb + 4 + 24, 0, 15), 0.07) << levelDb;
            // Mode 3 reduces what lies below the threshold, and the drive leaves that threshold
            // alone. At -56 dB the curve gives 20.25, which is cut to 15, so the gain is -12 dB.
            EXPECT_NEAR(gainDb(3), kDrive * 6 - std::min(kneeCurve(-24 - levelDb - kDrive * 4, 4, 6), 15.0),
                        0.07)
                << levelDb;
        }
    }
}

// A parabola stands in for the logarithm between powers of two, where it is exact. At 1.25 it is
// about 0.06 dB too low, so the model has to use the same approximation to stay within 0.01 dB.
double fastDb(double value, double dbPerOctave = 6.0206) {
    int exponent = 0;
    const double mantissa = 2.0 * std::frexp(value, &exponent);
    return dbPerOctave * (exponent - 2 + (2.0 - mantissa / 3.0) * mantissa - 2.0 / 3.0);
}

/// A band at the default times and ratio, with a threshold of -20 dB, from its state after prepare.
struct Model {
    int mode;
    bool rms = false, dual = false, clipControl = false;
    double meanSquare = 1e-8, held = 0.0, released = 10.0, attacked = 10.0, slow = 0.0;
    int counter = 0;

    // Share of the distance covered in one tick: about 0.2 for 3 ms, as a tick lasts 0.667 ms.
    static double onePole(double timeMs) { return 1.0 - std::exp(-1000.0 * kTick / (kRate * timeMs)); }

    double smooth(double value) {
        // A peak survives six lower ticks; the seventh brings the counter to 0 and lets the held
        // value fall.
        counter = value >= held ? 7 : std::max(counter - 1, 0);
        if (value >= held || counter == 0)
            held = value;
        // Release comes before attack: this stage jumps up at once and falls over 45 ms, and the
        // next one smooths the rise over 3 ms.
        released = std::max(held, std::lerp(released, held, onePole(45.0)));
        attacked = std::lerp(attacked, released, onePole(3.0));
        slow *= 1.0 - onePole(260.0);
        // The slow stage charges only while the fast one is above it and otherwise just decays, so
        // long reductions are released more slowly.
        slow += onePole(50.0) * std::max(attacked - slow, 0.0);
        return dual ? std::max(attacked, slow) : attacked;
    }

    double gainDb(double amplitude) {
        meanSquare = std::lerp(meanSquare, amplitude * amplitude, onePole(10.0));
        const double excess = (rms ? fastDb(meanSquare, 3.0103) : fastDb(amplitude)) + 20.0;
        if (mode == 1)
            return fastDb(fromDb(-smooth(kneeCurve(excess, 16, 4))));
        // Smoothing 120 minus the reduction turns the directions round: the gain opens with the
        // attack and closes with hold and release. The initial 10 therefore means -110 dB, nearly
        // closed.
        if (mode == 3)
            return smooth(120.0 - kneeCurve(-excess, 16, 4)) - 120.0;
        const double target = std::max(excess, 0.0);
        // Asks for more than the target to make up for the lag of the attack. The shortfall is 0.8
        // * 0.64 = 0.513, so a target of 10 from rest becomes 20.5; once `attacked` has reached
        // the target, nothing is added.
        const double shortfall = clipControl ? 0.8 * std::pow(1.0 - onePole(3.0), 2) : 0.0;
        return -smooth(std::max(target, (target - shortfall * attacked) / (1.0 - shortfall)));
    }
};

TEST(Dynamics, LevelStepsFollowADoubleModel) {
    Signal input;
    for (const float amplitude : {0.03f, 0.9f, 0.2f, 0.01f, 0.5f, 0.02f})
        input.insert(input.end(), 2 * kBlock, amplitude);
    // The quieter channel must not count, and must get the same gain.
    const Signal probe(input.size(), 0.001f);

    for (Model model : {Model{1}, Model{1, true, true}, Model{2}, Model{2, false, false, true}, Model{3}}) {
        Rig rig(band(juce::String::formatted("threshold='-20' operatingMode='%d' rmsMode='%d' "
                                             "enableDualTimeConst='%d' clipControlEnabled='%d'",
                                             model.mode, model.rms, model.dual, model.clipControl)),
                1, 2);
        const Signal output = rig.run({probe, input})[0];
        double previous = 1.0, worstDb = 0.0;
        for (size_t start = 0; start < input.size(); start += kTick) {
            const double target = fromDb(model.gainDb(input[start]));
            // The first 80 output samples are the empty delay line and have no level to compare.
            // Inside a tick the gain moves linearly and reaches its target at the last sample.
            for (size_t i = 0; i < kTick && start >= 80; ++i) {
                const double expected =
                    0.001 * std::lerp(previous, target, static_cast<double>(i + 1) / kTick);
                worstDb = std::max(worstDb, std::abs(toDb(output[start + i] / expected)));
            }
            previous = target;
        }
        EXPECT_LT(worstDb, 0.01) << "mode " << model.mode;
    }
}

TEST(Dynamics, LevelControlSteersTowardsTheThresholdAndAddsItsMakeupOnce) {
    constexpr size_t kBlocks = 47;
    constexpr double kSeconds = kBlocks * kBlock / double{kRate};
    const auto settings = [](const char* more) {
        return band(juce::String(kInstant) + "operatingMode='0' threshold='-20' makeup='-1' " + more);
    };
    // The gain starts at 3 dB and falls by 6.2 dB a second: 3 - 6.2 * 1.003 - 1 = -4.22. At -50 dB
    // it climbs to a limit of 8, and at -65 dB it stays where it started.
    EXPECT_NEAR(Rig(settings("")).gainDbAfter({0.0}, kBlocks), 3.0 - 6.2 * kSeconds - 1.0, 0.01);
    EXPECT_NEAR(Rig(settings("")).gainDbAfter({-50.0}, kBlocks), 8.0 - 1.0, 0.01);
    EXPECT_NEAR(Rig(settings("")).gainDbAfter({-65.0}, kBlocks), 3.0 - 1.0, 0.01);
    EXPECT_NEAR(Rig(settings("maximumGainChangedB='2'")).gainDbAfter({0.0}, kBlocks), -2.0 - 1.0, 0.01);
    // Near the target the error decays like e' = -(0.2 + 0.6 e), here from 5 dB.
    const double errorDb = (5.0 + 1.0 / 3.0) * std::exp(-0.6 * kSeconds) - 1.0 / 3.0;
    EXPECT_NEAR(Rig(settings("")).gainDbAfter({-18.0}, kBlocks), errorDb - 2.0 - 1.0, 0.07);
}

TEST(Dynamics, SwitchingToLevelControlBringsItsOwnTimes) {
    Rig rig(band(""));
    setParam(rig.dynamics.getBand(0), "operatingMode", 0);
    EXPECT_EQ(rig.dynamics.getBand(0).getSettings().releaseMs, 4500.0f);
    // The look-ahead is gone too, which leaves the one tick of delay.
    EXPECT_EQ(rig.reportedLatency, kTick);
    EXPECT_NEAR(rig.gainDbAfter({-70.0}), 3.0, 1e-4);
}

TEST(Dynamics, NoGainComputationIsUnityAndTheGainFilterLosesALittle) {
    EXPECT_EQ(Rig(band("operatingMode='4'")).gainDbAfter({0.0}, 4), 0.0);
    EXPECT_NEAR(fromDb(Rig(band("operatingMode='4' gainFilterEnable='1'")).gainDbAfter({0.0})), 0.987, 5e-4);
}

TEST(Dynamics, StartsWithReductionAfterPrepareButNotAfterReset) {
    Rig rig(band("operatingMode='2'"));
    // The initial reduction of 10 dB decays over 45 ms, so after 1024 samples, or 21.3 ms, about
    // 6.2 dB remain.
    EXPECT_LT(rig.gainDbAfter({-40.0}, 1), -6.0);
    rig.dynamics.reset();
    EXPECT_EQ(rig.run({noise(kBlock, 0.1)})[0], delayed(noise(kBlock, 0.1), 80));
}

TEST(Dynamics, BypassedBandsAreExactDelaysByTheirOwnLatency) {
    const std::pair<const char*, int> cases[] = {
        {"", 80},
        {"lookAheadTimeMs='0' enableSidechBlockSizeDelayCompensation='0'", 0},
        {"lookAheadTimeMs='20' gainFilterEnable='1'", 960 + 32 + 159}};
    for (const auto& [settings, latency] : cases) {
        Rig rig("<d " + juce::String(settings) + "/>", 2);
        // The second band keeps the default 48 + 32 = 80, and the owner is told the larger
        // latency. The bands are not aligned with each other.
        EXPECT_EQ(rig.reportedLatency, std::max(latency, 80));
        const Signal input = noise(3 * kBlock, 2.0);
        const Channels output = rig.run({input, input});
        EXPECT_EQ(output[0], delayed(input, latency));
        EXPECT_EQ(output[1], delayed(input, 80));
    }
}

TEST(Dynamics, ALatencyFromAHigherRateIsCutToTheNewDelayLines) {
    Rig rig("<d lookAheadTimeMs='17.6' gainFilterEnable='1'/>", 1, 1, 1024);
    // 17.6 ms are 844.8 samples, rounded to 845; with the tick of 1024 and the 159 of the gain
    // filter that makes 2028.
    EXPECT_EQ(rig.dynamics.getLatency(), 2028);
    rig.dynamics.prepare(44100.0f, kBlock, 1);
    EXPECT_EQ(rig.dynamics.getLatency(), 1954);
    EXPECT_EQ(rig.run({noise(3 * kBlock)})[0], delayed(noise(3 * kBlock), 1954));
}

TEST(MultiBandDynamics, CouplingLetsOneBandsLevelDriveAnother) {
    // Band 0 is at -50 dB, 20 below its threshold, so a reduction there can only come from band 1
    // at 0 dB. The factor 0:1 lets band 1 drive band 0; 1:0 works the other way and leaves band 0
    // alone.
    const juce::String limiter = band(juce::String(kInstant) + "operatingMode='2' threshold='-30'");
    for (const auto& [coupling, gainDb] :
         {std::pair{"0:1='0'", 0.0}, {"0:1='1'", -30.0}, {"0:1='0.5'", -20.0}, {"1:0='1'", 0.0}})
        EXPECT_NEAR(Rig("<mixfac " + juce::String(coupling) + "/>" + limiter, 2).gainDbAfter({-50.0, 0.0}),
                    gainDb, 0.01)
            << coupling;
}

TEST(MultiBandDynamics, ShowsTheHostEverythingButItsBypass) {
    Rig rig(band(""), 2);
    constexpr int kCoupling = 2 * 2, kSyncEdit = 128, kBandParams = 35;
    EXPECT_EQ(rig.host.getNumParameters(), kCoupling + kSyncEdit + 2 * kBandParams);
}

TEST(MultiBandDynamics, PassesAudioThatItCannotDivideIntoTicks) {
    for (const int tick : {2, 48}) {
        Rig rig(band("threshold='-40'"), 1, 1, tick);
        EXPECT_EQ(rig.run({noise(kBlock)})[0], noise(kBlock));
        EXPECT_EQ(rig.dynamics.getLatency(), 0);
    }
    Rig rig(band("threshold='-40'"));
    // A size that does not divide the block is refused and the old one stays. 8 is accepted, and
    // the latency follows it.
    rig.dynamics.setSideChainBlockSize(48);
    EXPECT_EQ(rig.dynamics.getSideChainBlockSize(), kTick);
    rig.dynamics.setSideChainBlockSize(8);
    EXPECT_EQ(rig.reportedLatency, 48 + 8);

    // 512 samples would divide into ticks of 8, but they are not the block of 1024 that was
    // prepared, so the audio passes without gain or delay.
    Channels main{noise(512)}, side = main;
    rig.dynamics.processWithSideChain(pointers(main).data(), pointers(side).data(), 512);
    EXPECT_EQ(main[0], noise(512));
}

} // namespace
