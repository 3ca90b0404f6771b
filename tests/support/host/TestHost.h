/// Stands in for the device's audio software: makes an instance of a tuning and plays float channels through
/// it, all by way of the C interface. Any call that does not return ZELVO_OK throws. Link zelvo_test_host.
///
///     TestHost host({.types = {"VolumeCtrl"}, .preset = "<VolumeCtrl fadeStyle='0'/>"});
///     host.prepare();
///     Zelvo_setVolume(host.handle(), 0.5f);
///     const Channels output = host.render({sine(4800, 1000, 48000), noise(4800)});
#pragma once

#include "tests/support/Signals.h"
#include "tests/support/documents/Documents.h"
#include "zelvo/zelvo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZelvoPluginProcessor;

namespace zelvo::test {

/// One configuration. It offers every supported sample rate and 1 to 12 input channels.
struct Tuning {
    std::vector<std::string> types; ///< The processors, in order.
    std::string preset;             ///< The children of the preset "Main", which is loaded first.
    AssetFiles assets;
    int outputChannels = 2;
    bool monoTarget = false;
    std::map<std::string, std::string> otherPresets; ///< Their children, by name.
    std::string otherXml; ///< Further children of the configuration, such as mappings.

    /// The "Configuration" element.
    std::string toXml(const std::string& name = "Test") const;
};

/// Makes these "Configuration" elements the library's document. Existing instances are not affected.
void loadConfigurations(const std::string& configurationsXml);

class TestHost {
public:
    static constexpr int kEngineBlock = 1024;

    explicit TestHost(const Tuning& tuning);
    /// One configuration of a packed document, which becomes the library's.
    TestHost(const char* documentPath, const char* configurationName);

    ZelvoObj* handle() const { return handle_.get(); }

    /// For planar float, in and out.
    void prepare(int sampleRate = 48000, int inputChannels = 2);
    void loadPreset(const std::string& name);

    /// As the library reports it: one engine block plus the processors'.
    int latency() const;
    std::string state() const;

    /// Continues the stream, and returns what comes out meanwhile: as many frames, `latency()` late.
    Channels process(const Channels& input, int blockLength = kEngineBlock);

    /// Returns what the processors make of exactly these frames: their own latency remains, the engine's
    /// block does not. The input is padded with silence to whole engine blocks, so calls with whole blocks
    /// continue one stream, and a control between two calls acts from the first frame of the second. Do not
    /// mix with `process`.
    Channels render(const Channels& input);

    /// A processor of the chain, for what the C interface does not show. The type must match.
    template <class Processor = ZelvoPluginProcessor>
    Processor& processor(int index = 0) const {
        return dynamic_cast<Processor&>(processorAt(index));
    }

private:
    void create(int configurationIndex);
    ZelvoPluginProcessor& processorAt(int index) const;

    std::unique_ptr<ZelvoObj, decltype(&Zelvo_destroy)> handle_{nullptr, Zelvo_destroy};
    int outputChannels_ = 0;
    int inputChannels_ = 0;
    int sampleRate_ = 0;
};

} // namespace zelvo::test
