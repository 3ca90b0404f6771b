/// The base of the effects that wrap a zdsp module. It feeds the module stereo slices of 256 frames, and
/// carries the active state and the parameters to it as blobs. The engine lock serialises all of that.
///
/// A subclass declares its switch as parameter `kEnabled`, bound to `enabled_`, and supplies `pushState`; the
/// hooks here do the rest. For a module with a state message, StateProcessor.h supplies `pushState` as well.
#pragma once

#include "framework/ModuleParameterMap.h"
#include "framework/ZelvoPluginProcessor.h"
#include "modules/base/ModuleInstance.h"
#include "modules/base/Probeable.h"
#include "modules/base/ResourceMap.h"

#include <array>
#include <mutex>
#include <set>

namespace zdsp {

struct ModuleBinding {
    const char* typeName;
    ModuleFactory factory;
    /// Blob ids; 0 when the module has no such blob.
    int enableBlob = 0;
    int stateBlob = 0;
    bool forcedMode = false;
};

class Processor : public ZelvoPluginProcessor, public Probeable {
public:
    static constexpr int kEnabled = 0;
    static constexpr int kNumChannels = 2;
    static constexpr int kSliceFrames = 256;

    void prepareToPlay(double sampleRate, int maxBlockLength) override;
    void releaseResources() override {}
    void reset() override;
    /// A block that is not made of whole slices passes unchanged. More than two channels, or different counts
    /// in and out, give silence.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /// The switch pushes the enable blob, any other parameter the state, and a load or reset both.
    void paramChanged(int paramIndex, ChangeSource source) override;
    void subGroupParamChanged(int subGroupIndex, int paramIndex, ChangeSource source) override;
    void endParamsUpdate() override;
    void activeStateChanged() override;

    int getModuleId() const override { return module_.ops().get_module_id(); }
    const std::vector<ModuleParameter>& getModuleParameters() const override;
    bool applyModuleParameter(const ModuleParameter& record, float value) override;
    /// Goes straight to the module, past the parameter tree.
    bool setModuleParameter(zdsp_param_address address, float value) override;

    zdsp_module* getModule() const { return module_.get(); }
    void updateLatency();

    /// These four are false when the module refuses.
    bool setModuleParam(int blobId, Bytes bytes);
    bool setModuleParam(int blobId, const void* data, size_t length) {
        return setModuleParam(blobId, {data, length});
    }
    bool getModuleParam(int blobId, void* buffer, std::uint32_t capacity, std::uint32_t& written) const;
    /// Reads a blob of any size below 1 MiB. The size that `bytes` comes with is tried first.
    bool getModuleParam(int blobId, std::vector<std::uint8_t>& bytes) const;

    /// Empty when there is no such item, or no store.
    std::vector<std::uint8_t> readAsset(const juce::String& name) const;

    /// The enable and state blobs as the module holds them now.
    virtual void getDefaultResources(ResourceMap& resources);
    bool getDefaultResource(ResourceMap& resources, int blobId) const;

    void addProbe(ProbeListener* listener, int probeId) override;
    void removeProbe(ProbeListener* listener, int probeId) override;
    void removeProbes(ProbeListener* listener) override;

protected:
    Processor(IZelvoPluginProcessorAssets* assets, const ModuleBinding& binding);

    /// Sends the module everything but the enable blob. The hooks refresh the latency afterwards.
    virtual void pushState() {}
    /// What a change of the switch does: the enable blob, the latency and the host's display.
    void enabledChanged();

    int getStateBlobId() const { return stateBlob_; }

    /// Opens parameters to meta-parameter mappings. The module's own table decides which ids exist, and gives
    /// their order and names; `paramWithId` answers null for an id that has no parameter.
    void exposeParams(const std::function<PluginParameters::Param*(int id)>& paramWithId);
    void exposeParams(const std::map<int, PluginParameters::Param*>& paramsById);

    ModuleParameterMap moduleParameters_;

private:
    static void probeCallback(std::int32_t probeId, const zdsp_probe_buffer* buffer, void* context);

    void pushEnable();
    void processSlice(juce::AudioBuffer<float>& buffer, int numChannels, int start);

    int enableBlob_;
    int stateBlob_;
    /// The second channel of a mono stream.
    std::array<float, kSliceFrames> monoTwin_{};

    std::mutex probeMutex_;
    std::set<std::pair<ProbeListener*, int>> probes_;

    /// Last, so that it is closed before the registrations go.
    ModuleInstance module_;
};

} // namespace zdsp
