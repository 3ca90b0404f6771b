/// Every format that states the latency of its filter: whatever it claims, the filter loads and plays, and
/// the claim counts for the latency as its format reads it, below 0 as 0 and past 2^24 as 2^24.

#include "dsp/taps/TapCoding.h"
#include "framework/ZelvoPluginProcessor.h"
#include "tests/effects/sonvale/QuavText.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/host/TestHost.h"
#include "zdsp/core/claimed_latency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>

namespace zelvo::test {
namespace {

constexpr size_t kBlock = TestHost::kEngineBlock;
constexpr std::int64_t kBound = zdsp::k_max_claimed_latency;
constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
/// Each filter is four taps long, and halves its input one sample late.
const Signal kTaps{0.0f, 0.5f, 0.0f, 0.0f};

std::string text(std::int64_t value) {
    return std::to_string(value);
}

std::string fir(const Signal& taps) {
    return "<FIR isBinaryData='1' NbrOfTaps='" + std::to_string(taps.size()) + "'>" +
           tapsToBase64(taps).toStdString() + "</FIR>";
}

/// Every band of a bank is the same filter.
std::string bank(int bands, const char* type, std::int64_t claim) {
    std::string channels;
    for (int band = 0; band < bands; ++band)
        channels += "<Channel><Coefficients Fs='48000' Type='" + std::string(type) + "' AvgDelaySmpl='" +
                    text(claim) + "'>" + fir(kTaps) + "</Coefficients></Channel>";
    return "<Zelvo><Filterbank FilterBankType='ParallelFIR' ChannelCount='" + std::to_string(bands) + "'>" +
           channels + "</Filterbank></Zelvo>";
}

/// A MIMO file claims in milliseconds: the claim in samples at 48 kHz, and half a sample that truncation
/// drops. At the bound and past it, where single precision no longer tells samples apart, a millisecond more.
std::string mimoFile(std::int64_t claim) {
    const double extra = claim < kBound ? 0.5 : 48.0;
    char lag[32];
    std::snprintf(lag, sizeof lag, "%.17g", claim >= 0 ? (static_cast<double>(claim) + extra) / 48 : claim);
    std::string outputs;
    for (const int output : {1, 2}) {
        outputs += "<OutChannel Number='" + std::to_string(output) + "'>";
        for (const int input : {1, 2})
            outputs += "<InChannel Number='" + std::to_string(input) + "'>" +
                       quavBlock(fir(input == output ? kTaps : Signal(kTaps.size())), "Fs='48000'") +
                       "</InChannel>";
        outputs += "</OutChannel>";
    }
    return "<Zelvo><MetaData/><MIMO Compound='1' OutChannelCount='2' InChannelCount='2' SmoothLag_ms='" +
           std::string(lag) + "'>" + outputs + "</MIMO></Zelvo>";
}

std::string mimoMessage(std::int64_t claim) {
    const Signal none(kTaps.size());
    return wire::mimoPreset({kTaps, none, none, kTaps}, static_cast<int>(claim));
}

/// A processor, and the file of its filter: all that a claim adds to its latency is the claim.
struct Loader {
    const char* name;
    const char* type;
    std::string preset;
    const char* path;
    std::function<std::string(std::int64_t claim)> file;
    /// What the filter itself adds to the latency of the processor without it.
    int filterLatency = 0;
    /// What -1 counts for, where a format gives it a meaning of its own.
    int minusOne = 0;
    /// Where the processor cannot align a later filter, and plays without it.
    std::int64_t mostAligned = kMost;
};

std::vector<Loader> loaders() {
    return {
        // The position of the largest positive tap, where the file states none.
        {"QuavFile", "Sonvale", "<Sonvale selectedFilterPath='Sonvale/f'/>", "Sonvale/f",
         [](std::int64_t claim) {
             return quavFile(quavChannel(
                 quavBlock(fir(kTaps), "Fs='48000' MinPhase='1' LatencySamples='" + text(claim) + "'")));
         },
         0, 1},
        {"SonvaleFilterSet", "sonvale_dsp", "<sonvale_dsp isEnabled='1' selectedFilter='0'/>",
         "sonvale_dsp/f",
         [](std::int64_t claim) {
             return wire::sonvaleChannel(wire::sonvaleFilter(kTaps, static_cast<int>(claim)));
         }},
        {"MimoMessageSfxDsp", "sfx_dsp", "<sfx_dsp enabled='1' mimoFilterPath='f'/>", "f", mimoMessage, 256},
        // The matrix alone is heard: the centre and the bass, which wait for as long as it claims, are muted.
        {"MimoMessageWyndolar2", "Wyndolar2",
         "<Wyndolar2 enabled='1' mimoFilterPath='f'><state MimoEnabled='1'><Gain LfeLeft='0.0001' "
         "LfeRight='0.0001' CenterLeft='0.0001' CenterRight='0.0001' Side='1' Ambience='1'/></state>"
         "</Wyndolar2>",
         "f", mimoMessage, 256, 0, 1792},
        {"MimoFile", "MIMOConvolver", "<MIMOConvolver><loadedPreset 0='f'/></MIMOConvolver>", "f", mimoFile,
         1024},
        // Without its file it plays silence, as late as with one.
        {"FilterBankBrontaEq", "BrontaEQ", "<BrontaEQ procMode='3' externalFIRPath='f'/>", "f",
         [](std::int64_t claim) { return bank(1, "MixedPhase", claim); }},
        {"FilterBankBrontavox", "Brontavox",
         "<Brontavox><BandsplitPlugin selectedFilterPath='f'/></Brontavox>", "f",
         [](std::int64_t claim) { return bank(6, "MinimumPhase", claim); }, 1024},
        {"FilterBankBrontavox2", "Brontavox2",
         "<Brontavox2 disableBassProcessing='1'><BandsplitPlugin selectedFilterPath='f'/></Brontavox2>", "f",
         [](std::int64_t claim) { return bank(5, "MinimumPhase", claim); }, 1024},
    };
}

/// The latency that the processor reports, and the last blocks of what it makes of quiet noise.
struct Heard {
    int latency;
    Channels tail;
};

Heard play(const Loader& loader, const AssetFiles& assets) {
    TestHost host({.types = {loader.type}, .preset = loader.preset, .assets = assets});
    host.prepare();
    const size_t length = 8 * kBlock;
    const Channels output = host.render({noise(length, 0.1, 1), noise(length, 0.1, 2)});
    Heard heard{host.processor().getLatencySamples(), {}};
    for (const Signal& channel : output) {
        const Samples last = tail(channel, 4 * kBlock);
        heard.tail.emplace_back(last.begin(), last.end());
    }
    return heard;
}

double difference(const Channels& a, const Channels& b) {
    return std::max(maxError(a[0], b[0]), maxError(a[1], b[1]));
}

void PrintTo(const Loader& loader, std::ostream* out) {
    *out << loader.name;
}

class ClaimedLatency : public testing::TestWithParam<Loader> {};

TEST_P(ClaimedLatency, LoadsWhateverTheFilterClaimsAndCountsItWithinBounds) {
    const Loader& loader = GetParam();
    const Heard without = play(loader, {});
    const Heard atZero = play(loader, {{loader.path, loader.file(0)}});
    EXPECT_GT(difference(atZero.tail, without.tail), 0.01) << "the filter is heard";

    // Past the taps, which are four, and past the bound.
    const std::int64_t claims[] = {-1, -5, kLeast, 0, 4, 5, 100, 1792, 1793, kBound, kBound + 1, kMost};
    for (const std::int64_t claim : claims) {
        SCOPED_TRACE(testing::Message() << "claiming " << claim);
        const std::int64_t counted =
            claim == -1 ? loader.minusOne : std::clamp<std::int64_t>(claim, 0, kBound);
        const bool aligned = counted <= loader.mostAligned;
        const Heard heard = play(loader, {{loader.path, loader.file(claim)}});
        EXPECT_EQ(heard.latency,
                  aligned ? without.latency + loader.filterLatency + counted : without.latency);
        EXPECT_LT(difference(heard.tail, aligned ? atZero.tail : without.tail), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(, ClaimedLatency, testing::ValuesIn(loaders()),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(ClaimedLag, OfAMimoFileCountsAsNoneWhereItIsNotFinite) {
    const std::vector<Loader> all = loaders();
    const Loader& loader = *std::ranges::find(all, std::string("MimoFile"), &Loader::name);
    const auto fileWithLag = [](const std::string& lag) {
        std::string file = mimoFile(0);
        const size_t at = file.find("SmoothLag_ms='") + 14;
        return file.replace(at, file.find('\'', at) - at, lag);
    };
    // As read in double; beyond float's range but finite, it still counts as the bound.
    for (const auto& [lag, counted] : {std::pair{"nan", 0}, {"inf", 0}, {"-inf", 0}, {"1e39", int{kBound}}}) {
        const Heard heard = play(loader, {{"f", fileWithLag(lag)}});
        EXPECT_EQ(heard.latency, 1024 + counted) << lag;
    }
}

} // namespace
} // namespace zelvo::test
