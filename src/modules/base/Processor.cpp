/*
 * Turns host calls into calls through the module's function table. Audio is processed in place,
 * slice by slice. A parameter change becomes a push of the enable blob or of the subclass's state,
 * after which the latency is read from the module again. Blobs are read back by trial, with a
 * buffer that grows until the module accepts it. Probes travel the other way: the module calls a
 * static function with the processor as context, and that serves the listeners under the mutex
 * that registration also takes.
 */
#include "modules/base/Processor.h"

#include <algorithm>

namespace zdsp {
namespace {

constexpr int kOrderStage = 1;
constexpr int kOrderPosition = 2;
// Doubling leads from the first capacity to the limit in 14 steps, 64 bytes being 2^6 and 1 MiB
// 2^20.
constexpr size_t kFirstBlobCapacity = 64;
constexpr size_t kBlobSizeLimit = size_t{1} << 20;

} // namespace

Processor::Processor(IZelvoPluginProcessorAssets* assets, const ModuleBinding& binding)
    : ZelvoPluginProcessor(assets, binding.typeName, kOrderStage, kOrderPosition, binding.forcedMode),
      enableBlob_(binding.enableBlob), stateBlob_(binding.stateBlob), module_(binding.factory) {
    // The module is given the address of this object, so the processor must not move while the
    // module is open.
    module_.ops().set_probe_callback(getModule(), probeCallback, this);
    // Brings the module's switch in line before a subclass constructor runs. The state cannot be
    // pushed from here: a virtual call in this constructor would reach the empty `pushState` of
    // this class.
    pushEnable();
}

void Processor::prepareToPlay(double sampleRate, int) {
    // The rate is cut to a whole number, so 44100.5 becomes 44100. The host's block length is
    // ignored, because the module is only handed single slices.
    module_.ops().prepare(getModule(), kNumChannels, kNumChannels, static_cast<std::int32_t>(sampleRate),
                          kSliceFrames);
    module_.ops().reset(getModule());
    updateLatency();
}

void Processor::reset() {
    module_.ops().reset(getModule());
}

void Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) {
    const int numChannels = getTotalNumInputChannels();
    // A block of 512 frames makes two slices, while 300 leaves 44 over and is returned as it came.
    // This test is first, so such a block is not silenced even when its channel counts are wrong.
    // An empty block passes the test, and the loop below then does nothing.
    if (buffer.getNumSamples() % kSliceFrames != 0)
        return;
    if (numChannels > kNumChannels || numChannels != getTotalNumOutputChannels()) {
        buffer.clear();
        return;
    }
    if (numChannels > 0)
        for (int start = 0; start < buffer.getNumSamples(); start += kSliceFrames)
            processSlice(buffer, numChannels, start);
}

// The module gets two channels in either case. For mono input the second is `monoTwin_`, filled
// afresh for each slice; what the module writes there is dropped, and the host hears the first
// channel alone.
void Processor::processSlice(juce::AudioBuffer<float>& buffer, int numChannels, int start) {
    std::array channels{buffer.getWritePointer(0, start), monoTwin_.data()};
    if (numChannels == kNumChannels)
        channels[1] = buffer.getWritePointer(1, start);
    else // A copy, because modules link, mix and swap their channels.
        std::copy_n(channels[0], kSliceFrames, channels[1]);

    zdsp_io_buffer io = make_io_buffer(channels.data(), kNumChannels, kSliceFrames);
    module_.ops().process(getModule(), &io);
}

void Processor::paramChanged(int paramIndex, ChangeSource) {
    if (paramIndex == kEnabled) {
        enabledChanged();
        return;
    }
    // The state goes first, so that the latency is read from a module that already has the new
    // values.
    pushState();
    updateLatency();
}

void Processor::subGroupParamChanged(int, int, ChangeSource) {
    pushState();
    updateLatency();
}

void Processor::endParamsUpdate() {
    // This reads the latency too, but before the state is sent, hence the second reading at the
    // end.
    enabledChanged();
    pushState();
    updateLatency();
}

void Processor::enabledChanged() {
    // The qualified name bypasses virtual dispatch, so a subclass's override of
    // `activeStateChanged` does not run when the switch changes as a parameter.
    Processor::activeStateChanged();
    updateHostDisplay();
}

void Processor::activeStateChanged() {
    // `setEnabled` writes the switch's variable behind the parameter's back, so the host is told again.
    if (getNumParams() > kEnabled)
        checkedParam(kEnabled)->notifyOwner(false, ChangeSource::ui);
    pushEnable();
}

void Processor::pushEnable() {
    if (enableBlob_ == 0)
        return;
    // The blob is one 32-bit word, 1 or 0. `Bytes` only points at the temporary, which lives until
    // the end of this statement, so the call must not be split in two.
    setModuleParam(enableBlob_, Bytes::of(std::int32_t{isActive()}));
    updateLatency();
}

void Processor::updateLatency() {
    zdsp_processing_info info{};
    module_.ops().get_info(getModule(), &info);
    // The host gets the sum of both mean delays: 256 and 32 would be reported as 288 samples.
    setLatencySamples(info.latency.mean + info.filter_latency.mean);
}

const std::vector<ModuleParameter>& Processor::getModuleParameters() const {
    return moduleParameters_.getParams();
}

bool Processor::applyModuleParameter(const ModuleParameter& record, float value) {
    return moduleParameters_.applyValue(record, value);
}

bool Processor::setModuleParameter(zdsp_param_address address, float value) {
    return module_.ops().set_float_param(getModule(), address, value) == ZDSP_OK;
}

void Processor::exposeParams(const std::function<PluginParameters::Param*(int id)>& paramWithId) {
    // A row with id 0 ends the table. Ids for which the subclass has no parameter are skipped.
    for (const zdsp_param_description* row = module_.ops().get_param_descriptions(); row->id != 0; ++row)
        if (PluginParameters::Param* param = paramWithId(row->id))
            moduleParameters_.addParam(row->id, param, row->name);
}

void Processor::exposeParams(const std::map<int, PluginParameters::Param*>& paramsById) {
    // An id in the map that the module's table lacks is ignored, since the table drives the loop.
    exposeParams([&](int id) { return paramsById.contains(id) ? paramsById.at(id) : nullptr; });
}

bool Processor::setModuleParam(int blobId, Bytes bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    return module_.ops().set_param(getModule(), blobId, bytes.data(), length) == ZDSP_OK;
}

bool Processor::getModuleParam(int blobId, void* buffer, std::uint32_t capacity,
                               std::uint32_t& written) const {
    return module_.ops().get_param(getModule(), blobId, buffer, capacity, &written) == ZDSP_OK;
}

// An empty vector and a blob of 200 bytes lead to tries with 64, 128 and 256 bytes, then a cut to
// 200. A refusal for another reason looks the same, so it fails only after a try at the limit. On
// failure `bytes` keeps the size of the last try, and its content means nothing.
bool Processor::getModuleParam(int blobId, std::vector<std::uint8_t>& bytes) const {
    if (bytes.empty())
        bytes.resize(kFirstBlobCapacity);
    // Modules differ in their code for a buffer that is too small, so any refusal asks for a larger one.
    std::uint32_t written = 0;
    while (!getModuleParam(blobId, bytes.data(), static_cast<std::uint32_t>(bytes.size()), written)) {
        if (bytes.size() >= kBlobSizeLimit)
            return false;
        bytes.resize(std::min(2 * bytes.size(), kBlobSizeLimit));
    }
    bytes.resize(written);
    bytes.shrink_to_fit();
    // A blob that fills the limit exactly counts as a failure, although it was read.
    return written < kBlobSizeLimit;
}

std::vector<std::uint8_t> Processor::readAsset(const juce::String& name) const {
    return getAssets() != nullptr ? getAssets()->readData(name) : std::vector<std::uint8_t>();
}

void Processor::getDefaultResources(ResourceMap& resources) {
    if (enableBlob_ != 0)
        getDefaultResource(resources, enableBlob_);
    // A module may use one id for both blobs. Adding it twice would throw, because the resource
    // name would already be taken.
    if (stateBlob_ != 0 && stateBlob_ != enableBlob_)
        getDefaultResource(resources, stateBlob_);
}

bool Processor::getDefaultResource(ResourceMap& resources, int blobId) const {
    std::vector<std::uint8_t> bytes;
    if (!getModuleParam(blobId, bytes))
        return false;
    addDefaultsResource(resources, blobId, bytes);
    return true;
}

void Processor::addProbe(ProbeListener* listener, int probeId) {
    const std::lock_guard lock(probeMutex_);
    probes_.emplace(listener, probeId);
}

void Processor::removeProbe(ProbeListener* listener, int probeId) {
    const std::lock_guard lock(probeMutex_);
    probes_.erase({listener, probeId});
}

// The callback holds the same lock while it delivers, so once this returns no `onProbe` of the
// listener is running and it may be destroyed.
void Processor::removeProbes(ProbeListener* listener) {
    const std::lock_guard lock(probeMutex_);
    std::erase_if(probes_, [&](const auto& probe) { return probe.first == listener; });
}

void Processor::probeCallback(std::int32_t probeId, const zdsp_probe_buffer* buffer, void* context) {
    auto& self = *static_cast<Processor*>(context);
    // The lock is kept through the whole loop. A listener that registered or removed a probe from
    // `onProbe` would lock a mutex its own thread already holds.
    const std::unique_lock lock(self.probeMutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (const auto& [listener, id] : self.probes_)
        if (id == probeId)
            listener->onProbe(probeId, buffer);
}

} // namespace zdsp
