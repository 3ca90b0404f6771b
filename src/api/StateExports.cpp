/// The exported functions that read and restore an instance's state, a blob in JUCE's binary XML form.

#include "api/ExportFrame.h"
#include "api/PresetIndex.h"
#include "framework/XmlBlob.h"
#include "support/Log.h"

using namespace zelvo;

namespace {

constexpr const char* kPresetAttribute = "loadedPresetIndex";

juce::MemoryBlock buildState(Configuration& instance) {
    juce::XmlElement root("ZelvoStateInfo");
    root.setAttribute(kPresetAttribute, presetIndexOf(instance, instance.getLoadedPresetName()));
    instance.getProcessorChain().writeProcessorsToXml(&root);
    return makeXmlBlob(root);
}

} // namespace

ZelvoErrorCode Zelvo_getStateInformationSize(ZelvoObj* handle, int* sizeOut) {
    return queryInstance(__func__, handle, sizeOut, [](Configuration& instance) {
        return static_cast<int>(buildState(instance).getSize());
    });
}

ZelvoErrorCode Zelvo_getStateInformation(ZelvoObj* handle, void* destination, int size) {
    return withInstance(__func__, handle, [&](Configuration& instance) {
        if (destination == nullptr)
            return ZELVO_ERROR_PARAMETER;
        const juce::MemoryBlock state = buildState(instance);
        if (!std::cmp_equal(size, state.getSize()))
            return ZELVO_ERROR_BUFFER_TOO_SMALL;
        state.copyTo(destination, 0, state.getSize());
        return ZELVO_OK;
    });
}

ZelvoErrorCode Zelvo_setStateInformation(ZelvoObj* handle, const void* data, int size) {
    const auto report = [handle](const char* reason) {
        logMessage(kLogError, "Zelvo_setStateInformation(%" PRIXPTR "): Failed (exception)%s%s",
                   addressOf(handle), reason != nullptr ? ": " : ".", reason != nullptr ? reason : "");
    };
    return withInstanceReporting(handle, report, [&](Configuration& instance) {
        if (data == nullptr)
            return ZELVO_ERROR_PARAMETER;
        const auto root = parseXmlBlob(data, size);
        if (root == nullptr)
            return ZELVO_ERROR_FAILED;
        const int index = root->getIntAttribute(kPresetAttribute, ZELVO_KEEP_PRESET);
        const juce::String name =
            index == ZELVO_KEEP_PRESET ? instance.getLoadedPresetName() : presetNameAt(instance, index);
        return instance.loadPreset(name) ? ZELVO_OK : ZELVO_ERROR_FAILED;
    });
}
