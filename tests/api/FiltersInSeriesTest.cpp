/// Every filter from outside is bounded alone, to a gain of 2^20, but filters in series multiply: three of
/// them make a sine of half full scale 2^59, and seven overflow float. Whatever the chain makes, the host
/// gets only audio: what is in range as it is, and silence for a block that is not, in every format.

#include "dsp/taps/TapCoding.h"
#include "tests/effects/sonvale/QuavText.h"
#include "tests/support/FilterBlobs.h"
#include "tests/support/HostAudio.h"
#include "tests/support/host/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zelvo::test {
namespace {

constexpr size_t kBlock = TestHost::kEngineBlock;
constexpr float kBound = 0x1p20f;
constexpr double kFirstNotAudio = 0x1p50;
constexpr double kAmplitude = 0.5;
/// What the host's buffer holds before an adding format writes to it, as a share of full scale.
constexpr double kExisting = 0.25;

/// One processor with a filter at the bound on each channel, and whether a chain of them is only those gains,
/// late by their latency and as many frames again as `delay`. One that adds up several filters, each at the
/// bound, has their sum as its `gain`.
struct Kind {
    const char* name;
    const char* type;
    std::string preset;
    AssetFiles assets;
    bool isGain = true;
    size_t delay = 0;
    double gain = kBound;
};

std::string fir(const Signal& taps, const std::string& attributes = "") {
    return "<FIR isBinaryData='1' NbrOfTaps='" + std::to_string(taps.size()) + "'" + attributes + ">" +
           tapsToBase64(taps).toStdString() + "</FIR>";
}

std::string quavStereo(const std::string& block) {
    return quavFile(quavChannel(block) + quavChannel(block), "ChannelCount='2'");
}

/// A filter-bank file whose every band is one tap at the bound.
std::string boundBank(int bands) {
    std::string channels;
    for (int band = 0; band < bands; ++band)
        channels += "<Channel><Coefficients Fs='48000' Type='LinearPhase'><FIR NbrOfTaps='1'>"
                    "<taps>[1048576]</taps></FIR></Coefficients></Channel>";
    return "<Zelvo><Filterbank FilterBankType='ParallelFIR' ChannelCount='" + std::to_string(bands) + "'>" +
           channels + "</Filterbank></Zelvo>";
}

/// The tap of each input to each output: the bound to its own, 0 to the other.
std::string diagonalTap(int input, int output, const std::string& attributes = "") {
    return fir(Signal{input == output ? kBound : 0.0f}, attributes);
}

std::string mimoFile() {
    std::string outputs;
    for (const int output : {1, 2}) {
        outputs += "<OutChannel Number='" + std::to_string(output) + "'>";
        for (const int input : {1, 2})
            outputs += "<InChannel Number='" + std::to_string(input) + "'>" +
                       quavBlock(diagonalTap(input, output), "Fs='48000'") + "</InChannel>";
        outputs += "</OutChannel>";
    }
    return "<Zelvo><MetaData/><MIMO Compound='1' OutChannelCount='2' InChannelCount='2'>" + outputs +
           "</MIMO></Zelvo>";
}

std::string sfxProject() {
    std::string early;
    for (const int input : {1, 2})
        for (const int output : {1, 2})
            early += diagonalTap(input, output,
                                 " inChannel='" + std::to_string(input) + "' outChannel='" +
                                     std::to_string(output) + "'");
    return "<Zelvo><SFX><Preset PresetName='Bound'><Coefficients Fs='48000' InChannelCount='2' "
           "OutChannelCount='2'><FIRearly>" +
           early + "</FIRearly></Coefficients></Preset></SFX></Zelvo>";
}

std::vector<Kind> kinds() {
    const Signal bound{kBound};
    const Signal none{0.0f};
    const std::string matrix = wire::mimoPreset({bound, none, none, bound});
    const std::string set = wire::sonvaleChannel(wire::sonvaleFilter(bound));
    // a1 a2 b0 b1, beside a tap of 0, and so a frame later.
    const std::string section = quavBlock(fir(none) + "<IIR><section>0 0 1048576 0</section></IIR>",
                                          "Topology='FIIR' Fs='48000' LatencySamples='0'");
    const std::string bank = "<Zelvo><Filterbank FilterBankType='ParallelFIR' ChannelCount='1'><Channel>"
                             "<Coefficients Fs='48000' Type='MixedPhase' AvgDelaySmpl='0'>"
                             "<FIR NbrOfTaps='1'><taps>[1048576]</taps></FIR></Coefficients>"
                             "</Channel></Filterbank></Zelvo>";
    return {
        {"SonvaleFir",
         "Sonvale",
         "<Sonvale selectedFilterPath='Sonvale/bound'/>",
         {{"Sonvale/bound", quavStereo(quavBlock(fir(bound), "Fs='48000' LatencySamples='0'"))}}},
        {"SonvaleSections",
         "Sonvale",
         "<Sonvale selectedFilterPath='Sonvale/bound'/>",
         {{"Sonvale/bound", quavStereo(section)}},
         true,
         1},
        {"SfxDspMimo", "sfx_dsp", "<sfx_dsp enabled='1' mimoFilterPath='bound'/>", {{"bound", matrix}}},
        // It widens the sides with the matrix, and treats the centre apart.
        {"Wyndolar2Mimo",
         "Wyndolar2",
         "<Wyndolar2 enabled='1' mimoFilterPath='bound'><state MimoEnabled='1'/></Wyndolar2>",
         {{"bound", matrix}},
         false},
        {"SonvaleDspSet",
         "sonvale_dsp",
         "<sonvale_dsp isEnabled='1' selectedFilter='0'/>",
         {{"sonvale_dsp/bound", set + set}}},
        {"BrontaEqFilterBank",
         "BrontaEQ",
         "<BrontaEQ procMode='3' externalFIRPath='bank'/>",
         {{"bank", bank}}},
        // Their band splits add up the bands.
        {"BrontavoxFilterBank",
         "Brontavox",
         "<Brontavox><BandsplitPlugin selectedFilterPath='bank'/></Brontavox>",
         {{"bank", boundBank(6)}},
         true,
         0,
         6 * kBound},
        {"Brontavox2FilterBank",
         "Brontavox2",
         "<Brontavox2 disableBassProcessing='1'><BandsplitPlugin selectedFilterPath='bank'/></Brontavox2>",
         {{"bank", boundBank(5)}},
         true,
         0,
         5 * kBound},
        {"MimoConvolverFile",
         "MIMOConvolver",
         "<MIMOConvolver><loadedPreset 0='bound'/></MIMOConvolver>",
         {{"bound", mimoFile()}}},
        {"SfxProject", "SFX2", "<SFX2 selectedFilter='0'/>", {{"SFX/project.xml", sfxProject()}}},
    };
}

/// A different sine on each channel, none of whose samples comes near 0: 6 kHz and 12 kHz.
double input(int channel, size_t frame) {
    const double cycles = channel == 0 ? 8.0 : 4.0;
    const double angle = 2 * std::numbers::pi * (static_cast<double>(frame) + 0.5) / cycles;
    return kAmplitude * std::sin(angle);
}

Channels inputBlocks(size_t firstFrame, size_t frames) {
    Channels channels(2, Signal(frames));
    for (int channel = 0; channel < 2; ++channel)
        for (size_t frame = 0; frame < frames; ++frame)
            channels[channel][frame] = static_cast<float>(input(channel, firstFrame + frame));
    return channels;
}

/// Every output format: each encoding in both layouts, and a JUCE buffer, writing and adding.
std::vector<int> outputFormats() {
    std::vector<int> formats;
    for (const int adding : {0, int{ZELVO_FORMAT_ADD}}) {
        for (int encoding = ZELVO_FORMAT_INT16; encoding <= ZELVO_FORMAT_INT24_PACKED; ++encoding)
            for (const int layout : {0, int{ZELVO_FORMAT_PLANAR}})
                formats.push_back(encoding + layout + adding);
        formats.push_back(ZELVO_FORMAT_JUCE_BUFFER + adding);
    }
    return formats;
}

/// The host's output in one format, read back as floats of full scale 1.
class Output {
public:
    Output(int format, size_t frames)
        : adding_((format & ZELVO_FORMAT_ADD) != 0),
          wideSums_(format % ZELVO_FORMAT_PLANAR == ZELVO_FORMAT_INT24_IN_32),
          juce_((format & ~ZELVO_FORMAT_ADD) == ZELVO_FORMAT_JUCE_BUFFER),
          host_(juce_ ? ZELVO_FORMAT_FLOAT : format, 2, static_cast<int>(frames)),
          buffer_(2, static_cast<int>(frames)) {
        buffer_.clear();
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < static_cast<int>(frames); ++frame) {
                host_.set(channel, frame, existing() * host_.fullScale());
                buffer_.setSample(channel, frame, static_cast<float>(existing()));
            }
    }

    void* data() { return juce_ ? static_cast<void*>(&buffer_) : host_.data(); }
    double existing() const { return adding_ ? kExisting : 0.0; }
    bool isFloat() const { return juce_ || host_.fullScale() == 1.0; }

    double get(int channel, size_t frame) {
        const auto at = static_cast<int>(frame);
        return juce_ ? buffer_.getSample(channel, at) : host_.get(channel, at) / host_.fullScale();
    }

    /// What a sample of the engine becomes, read back: integers are limited to full scale, and so are their
    /// sums, but those of 24 bits in 32 only to the range of the word.
    double expected(double engineSample) const {
        if (isFloat())
            return existing() + engineSample;
        const double sum = existing() + std::clamp(engineSample, -1.0, 1.0);
        return wideSums_ ? sum : std::clamp(sum, -1.0, 1.0);
    }

    /// Two steps of the encoding, or of a float near full scale; and float's rounding of far larger values.
    double tolerance(double engineSample) const {
        return isFloat() ? 1e-5 * std::abs(engineSample) : 2.0 / host_.fullScale() + 0x1p-23;
    }

private:
    bool adding_;
    bool wideSums_;
    bool juce_;
    HostAudio host_;
    juce::AudioBuffer<float> buffer_;
};

void PrintTo(const Kind& kind, std::ostream* out) {
    *out << kind.name;
}

class FiltersInSeries : public testing::TestWithParam<Kind> {};

TEST_P(FiltersInSeries, GiveTheHostOnlyAudioInEveryFormat) {
    constexpr size_t kCheckedFrames = 2 * kBlock;
    const Kind& kind = GetParam();
    for (int length = 1; length <= 8; ++length) {
        Tuning tuning{.assets = kind.assets};
        for (int i = 0; i < length; ++i) {
            tuning.types.emplace_back(kind.type);
            tuning.preset += kind.preset;
        }
        TestHost host(tuning);
        host.prepare();
        // Until the sine has come through every processor's delay.
        size_t played = static_cast<size_t>(host.latency()) + 2 * kBlock;
        host.process(inputBlocks(0, played));

        const double gain = std::pow(kind.gain, length);
        const bool inRange = kAmplitude * gain < kFirstNotAudio;
        for (const int format : outputFormats()) {
            SCOPED_TRACE(testing::Message() << length << " in series, format " << format);
            ASSERT_EQ(Zelvo_prepareToPlay(host.handle(), 48000, 2, kBlock,
                                          ZELVO_FORMAT_FLOAT + ZELVO_FORMAT_PLANAR, format,
                                          ZELVO_KEEP_PRESET),
                      ZELVO_OK);
            Channels in = inputBlocks(played, kCheckedFrames);
            Output out(format, kCheckedFrames);
            ASSERT_EQ(Zelvo_processBlock(host.handle(), pointers(in).data(), out.data(), kCheckedFrames),
                      ZELVO_OK);

            size_t notAudio = 0;
            size_t changed = 0;
            double loudest = 0;
            for (int channel = 0; channel < 2; ++channel)
                for (size_t frame = 0; frame < kCheckedFrames; ++frame) {
                    const double sample = out.get(channel, frame);
                    notAudio += !(std::abs(sample) < kFirstNotAudio);
                    loudest = std::max(loudest, std::abs(sample - out.existing()));
                    // Out of range the host hears silence; in range, what the gains make of the sine.
                    const size_t heard = played + frame - static_cast<size_t>(host.latency()) -
                                         kind.delay * static_cast<size_t>(length);
                    const double engine = inRange ? gain * input(channel, heard) : 0.0;
                    changed += std::abs(sample - out.expected(engine)) > out.tolerance(engine);
                }
            played += kCheckedFrames;
            EXPECT_EQ(notAudio, 0U);
            if (kind.isGain || !inRange)
                EXPECT_EQ(changed, 0U) << "the loudest sample heard is " << loudest;
            else
                EXPECT_GT(loudest, out.isFloat() ? 1.0 : 0.5) << "sound in range is heard";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FiltersInSeries, testing::ValuesIn(kinds()),
                         [](const auto& each) { return std::string(each.param.name); });

} // namespace
} // namespace zelvo::test
