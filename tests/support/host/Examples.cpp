/*
 * Turns example folders into tunings and synthesises music for tests. Loading takes channel counts
 * from the attributes of preset.xml, gathers assets from two folders and serialises the preset's
 * children into the tuning. The music is shaped noise with decaying partials added on top.
 */
#include "tests/support/host/Examples.h"

#include "support/xml/GuardedXml.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace zelvo::test {
namespace {

/// Adds a partial that is struck once a beat and dies away.
void addStruck(Signal& signal, double frequencyHz, double amplitude, size_t beat, double sampleRate) {
    constexpr double kDecayPerSecond = 4.0;
    // One multiplication turns the phasor by one sample's phase and shrinks it a little. After a
    // second the amplitude has fallen to exp(-4), about 0.018 of its start.
    const std::complex<double> step =
        std::polar(std::exp(-kDecayPerSecond / sampleRate), 2 * std::numbers::pi * frequencyHz / sampleRate);
    std::complex<double> phasor;
    for (size_t i = 0; i < signal.size(); ++i, phasor *= step) {
        // A strike sets a purely real value, so the imaginary part that is added starts at zero
        // and rises without a jump. The first sample is a strike too, which gives the phasor its
        // first value.
        if (i % beat == 0)
            phasor = amplitude;
        signal[i] += static_cast<float>(phasor.imag());
    }
}

} // namespace

EffectExample loadExample(const std::string& typeName) {
    const std::string folder = ZELVO_EXAMPLES_DIR "/" + typeName;
    const std::string text = readFile(folder + "/preset.xml");
    const auto preset = parseXml(text.data(), text.size());
    if (preset == nullptr || !preset->hasTagName("Preset") ||
        preset->getChildByName(typeName.c_str()) == nullptr)
        throw std::runtime_error(folder + "/preset.xml is not a Preset element that holds the effect's own");

    EffectExample example{.tuning = {.types = {typeName},
                                     .assets = readAssetFolder(folder + "/assets"),
                                     .outputChannels = preset->getIntAttribute("outputChannels", 2),
                                     .otherPresets = {{"Defaults", ""}}},
                          .inputChannels = preset->getIntAttribute("inputChannels", 2),
                          .transparent = preset->getBoolAttribute("transparent")};
    // merge leaves names that are already present alone, so a file in the example's own folder
    // wins over a generated one.
    example.tuning.assets.merge(readAssetFolder(ZELVO_GENERATED_ASSETS_DIR "/" + typeName));
    for (const juce::XmlElement* child : preset->getChildIterator())
        example.tuning.preset +=
            child->toString(juce::XmlElement::TextFormat().withoutHeader()).toStdString();
    return example;
}

const char* phoneDocument() {
    return ZELVO_PHONE_DOCUMENT;
}

Channels musicLike(int channels, size_t length, double sampleRate) {
    const auto beat = static_cast<size_t>(sampleRate / 2);
    Channels music;
    for (int channel = 0; channel < channels; ++channel) {
        Signal signal = noise(length, 0.2, channel + 1);
        // At 48000 Hz a beat is 24000 frames, so this envelope restarts every 12000. Its gain
        // falls from 1.05 to 0.55 within 500 frames.
        for (size_t i = 0; i < length; ++i)
            signal[i] *= 0.05f + 1.0f / (1.0f + static_cast<float>(i % (beat / 2)) / 500.0f);
        addStruck(signal, 55.0, 0.4, beat, sampleRate);
        addStruck(signal, 220.0, 0.15, 2 * beat, sampleRate);
        // Channel 0 gets 330 Hz and channel 1 gets 440 Hz, so swapped or mixed channels can be
        // told apart.
        addStruck(signal, 330.0 + 110.0 * channel, 0.12, beat, sampleRate);
        addStruck(signal, 2640.0 - 220.0 * channel, 0.06, beat / 2, sampleRate);
        music.push_back(std::move(signal));
    }
    return music;
}

} // namespace zelvo::test
