/*
 * Plays test signals through the example phone document in a test host and judges the output as
 * levels in decibels. Two reference filters model the loudspeaker, a high-pass for what is heard
 * and a low-pass for how far the cone moves, so the limits concern the sound and not raw samples.
 * The tests cover loudness, cone travel, rotation, latency, clipping, recovery after a reset and
 * the presence of the filters. Each host gets its configuration, preset and sample rate from one
 * helper, and a test reuses a host only where its history matters.
 */
#include "tests/support/Reference.h"
#include "tests/support/host/Examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelvo::test {
namespace {

constexpr int kRate = 48000;
constexpr size_t kSecond = kRate;
// This and the next are parameter numbers for Zelvo_setParameter.
constexpr int kRotation = 1;
constexpr int kLoudness = 4;

TestHost playing(const char* configuration, const std::string& preset = "Music", int rate = kRate) {
    TestHost host(phoneDocument(), configuration);
    host.loadPreset(preset);
    host.prepare(rate);
    return host;
}

Channels musicAt(double levelDb, size_t length = kSecond) {
    Channels music = musicLike(2, length);
    for (Signal& channel : music)
        for (float& sample : channel)
            sample *= static_cast<float>(fromDb(levelDb));
    return music;
}

/// The level of the last half second, as the loudspeaker of examples/phone/README.md radiates it.
double heardDb(Samples signal) {
    const std::vector<double> pressure = filter(signal, {ReferenceBiquad::highPass(700, 1.3, kRate)});
    return toDb(rms(tail(Signal(pressure.begin(), pressure.end()), kSecond / 2)));
}

/// The furthest that its cone moves; 0 dB is the limit.
double travelDb(Samples signal, int rate = kRate) {
    const std::vector<double> travel = filter(signal, {ReferenceBiquad::lowPass(700, 1.3, rate)});
    // Adding 6 puts 0 dB at a filtered peak of about half of full scale.
    return toDb(peak(Signal(travel.begin(), travel.end()))) + 6;
}

/// Full-scale notes up to the resonance, where the cone moves most, each out of silence; then square waves.
Signal brutalBass(int rate = kRate) {
    Signal bass;
    // Ten notes of a fifth of a second, each followed by a tenth of silence, make 3 seconds: at
    // 48000 Hz, 10 × (9600 + 4800) = 144000 samples. Copying the sign onto 1 turns a sine into a
    // square wave.
    for (const bool square : {false, true})
        for (const double frequencyHz : {50, 110, 220, 330, 600}) {
            for (const float sample : sine(rate / 5, frequencyHz, rate))
                bass.push_back(square ? std::copysign(1.0f, sample) : sample);
            bass.resize(bass.size() + rate / 10);
        }
    return bass;
}

TEST(ExamplePhone, QuietMaterialComesOutLouderFromTheLoudspeakers) {
    const Channels quiet = musicAt(-26);
    for (const auto& [configuration, preset] :
         {std::pair{"Speaker", "Music"}, {"Speaker", "Speech"}, {"Mono speaker", "Music"}}) {
        SCOPED_TRACE(std::string(configuration) + ", " + preset);
        // Input and output go through the same loudspeaker filter, so the difference is the gain a
        // listener would notice. The upper bound keeps the boost from growing without limit.
        const double gainDb = heardDb(playing(configuration, preset).render(quiet)[0]) - heardDb(quiet[0]);
        EXPECT_GT(gainDb, 3);
        EXPECT_LT(gainDb, 12);
    }
}

TEST(ExamplePhone, FullScaleBassKeepsTheConesWithinTheirTravel) {
    // Confirms that the untreated bass overshoots the limit by more than 6 dB; a milder signal
    // would let the checks below pass without any protection.
    ASSERT_GT(travelDb(brutalBass()), 6);
    for (const auto& [preset, rate, enabled] :
         {std::tuple{"Music", 48000, true}, {"Speech", 44100, true}, {"Music", 44100, false}}) {
        SCOPED_TRACE(std::string(preset) + (enabled ? "" : ", effects off"));
        TestHost host = playing("Speaker", preset, rate);
        // Loudness at its highest tested setting pushes hardest against the limit, and the row
        // with effects off demands the same protection.
        ASSERT_EQ(Zelvo_setParameter(host.handle(), kLoudness, 1), ZELVO_OK);
        ASSERT_EQ(Zelvo_setEnable(host.handle(), enabled), ZELVO_OK);
        for (const Signal& channel : host.render(Channels(2, brutalBass(rate)))) {
            EXPECT_LT(travelDb(channel, rate), 0);
            EXPECT_GT(travelDb(channel, rate), -3) << "travel is going to waste";
        }
    }
    EXPECT_LT(travelDb(playing("Mono speaker").render(Channels(2, brutalBass()))[0]), 0);
}

TEST(ExamplePhone, RotationExchangesTheLoudspeakersPastAQuarterTurn) {
    TestHost host = playing("Speaker");
    const Channels leftOnly{noise(16 * TestHost::kEngineBlock, 0.05), Signal(16 * TestHost::kEngineBlock)};
    // The values are in half turns, so a quarter turn is 0.5, in either direction: 0.4 keeps the
    // sides and -0.6 swaps them. The expected side changes at each step on the same host, so
    // leftover state from the step before would fail.
    for (const auto& [halfTurns, side] : {std::pair{0.0f, 0}, {1.0f, 1}, {0.4f, 0}, {-0.6f, 1}, {-0.4f, 0}}) {
        ASSERT_EQ(Zelvo_setParameter(host.handle(), kRotation, halfTurns), ZELVO_OK);
        const Channels output = host.render(leftOnly);
        // Measures only the last 4096 samples, leaving the blocks before them for the change to
        // take effect. The other side need not be silent, just a third as strong.
        EXPECT_GT(rms(tail(output[side], 4096)), 3 * rms(tail(output[1 - side], 4096))) << halfTurns;
    }
}

TEST(ExamplePhone, LoudnessRaisesQuietPassagesMoreThanLoudOnes) {
    // A new host for each measurement, so no level memory carries over from one to the next.
    const auto heardWith = [](float loudness, double levelDb) {
        TestHost host = playing("Speaker");
        EXPECT_EQ(Zelvo_setParameter(host.handle(), kLoudness, loudness), ZELVO_OK);
        return heardDb(host.render(musicAt(levelDb))[0]);
    };
    const double presetDb = heardDb(playing("Speaker").render(musicAt(-30))[0]);
    EXPECT_NEAR(heardWith(0, -30), presetDb, 0.01);
    // At -30 dB one unit of loudness moves the level by 6 dB either way, but at 0 dB raising it
    // may change the level by at most 3.
    EXPECT_NEAR(heardWith(-1, -30), presetDb - 6, 0.5);
    EXPECT_NEAR(heardWith(1, -30), presetDb + 6, 0.5);
    EXPECT_NEAR(heardWith(1, 0), heardWith(0, 0), 3);
}

TEST(ExamplePhone, ChangingPresetKeepsTheLatency) {
    TestHost host = playing("Speaker");
    const int latency = host.latency();
    host.loadPreset("Speech");
    EXPECT_EQ(host.latency(), latency);
}

TEST(ExamplePhone, NoConfigurationClipsOrFallsSilent) {
    const Channels loud{noise(kSecond / 2, 1.0, 1), noise(kSecond / 2, 1.0, 2)};
    for (const char* configuration : {"Speaker", "Headphones", "Mono speaker"})
        for (const Signal& channel : playing(configuration).render(loud)) {
            EXPECT_LE(peak(channel), 1.0) << configuration;
            // The lower bound stops a configuration from passing the clipping check by being
            // silent or far too quiet.
            EXPECT_GT(toDb(peak(channel)), -9) << configuration;
        }
}

TEST(ExamplePhone, AResetHealsWhatASampleThatIsNoNumberDid) {
    using Limits = std::numeric_limits<float>;
    const Channels music = musicAt(-6, kSecond / 4);
    for (const char* configuration : {"Speaker", "Headphones", "Mono speaker"})
        for (const int rate : {kRate, 2 * kRate}) {
            TestHost host = playing(configuration, "Music", rate);
            // The healthy level is taken before any damage and on the same host, so it serves as
            // the reference for both bad samples.
            const double healthyDb = toDb(rms(host.render(music)[0]));
            for (const float sample : {Limits::quiet_NaN(), Limits::infinity()}) {
                SCOPED_TRACE(testing::Message() << configuration << " at " << rate << " Hz, " << sample);
                Channels damaged = music;
                // One bad sample in one channel is enough, since a recursive filter would carry it
                // on in its state.
                damaged[0][100] = sample;
                host.render(damaged);
                ASSERT_EQ(Zelvo_reset(host.handle()), ZELVO_OK);
                const Channels output = host.render(music);
                EXPECT_TRUE(std::ranges::all_of(output, allFinite));
                // Finite output alone could be silence, so the level must also come back to within
                // 3 dB.
                EXPECT_NEAR(toDb(rms(output[0])), healthyDb, 3);
            }
        }
}

/// An effect that misses its filter plays on without it, so each one's mark on the sound is looked for.
TEST(ExamplePhone, TheFiltersAreHeard) {
    // The impulse goes into the first channel only, so what appears in the second output has
    // crossed over from it. The outputs then serve as filter taps whose response can be read at
    // any frequency.
    const auto responseTo = [](const char* configuration) {
        return playing(configuration).render({impulse(kSecond / 2, 4096, 0.01f), Signal(kSecond / 2)});
    };
    const auto gainDb = [](Samples taps, double frequencyHz) {
        return toDb(std::abs(responseAt(taps, frequencyHz, kRate)));
    };
    const Channels speaker = responseTo("Speaker");
    // The checks compare gains within one configuration, so the height of the impulse and the
    // overall gain cancel out.
    EXPECT_LT(gainDb(speaker[0], 5200), gainDb(speaker[0], 2000) - 5);
    // At 1000 Hz the second output should carry 0.4 of the first, about 8 dB less.
    EXPECT_NEAR(gainDb(speaker[1], 1000) - gainDb(speaker[0], 1000), toDb(0.4), 1);

    const Channels headphones = responseTo("Headphones");
    EXPECT_LT(gainDb(headphones[0], 7500), gainDb(headphones[0], 2900) - 5);
    // Here the ratio is 0.25 to 0.75, about 9.5 dB less.
    EXPECT_NEAR(gainDb(headphones[1], 100) - gainDb(headphones[0], 100), toDb(0.25 / 0.75), 2);
}

} // namespace
} // namespace zelvo::test
