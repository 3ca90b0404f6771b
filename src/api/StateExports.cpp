/// The exported functions that read and restore an instance's state, a blob in JUCE's binary XML form.

#include "api/ExportFrame.h"
#include "api/PresetIndex.h"
#include "framework/XmlBlob.h"
#include "support/Log.h"

#include <charconv>
#include <optional>

using namespace zelvo;

namespace {

constexpr const char* kPresetAttribute = "loadedPresetIndex";

juce::MemoryBlock buildState(Configuration& instance) {
    juce::XmlElement root("ZelvoStateInfo");
    root.setAttribute(kPresetAttribute, presetIndexOf(instance, instance.getLoadedPresetName()));
    instance.getProcessorChain().writeProcessorsToXml(&root);
    return makeXmlBlob(root);
}

/// The preset index that a state names, in the decimal digits that its writer gives; keeping the loaded
/// preset when it names none. Nothing for any other text, which the state's writer never makes.
std::optional<int> presetIndexIn(const juce::XmlElement& root) {
    if (!root.hasAttribute(kPresetAttribute))
        return ZELVO_KEEP_PRESET;
    const juce::String& text = root.getStringAttribute(kPresetAttribute);
    const char* begin = text.toRawUTF8();
    const char* end = begin + text.getNumBytesAsUTF8();
    int index = 0;
    const auto parsed = std::from_chars(begin, end, index);
    if (parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return index;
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
        const auto root = parseXmlBlob(data, size, BlobLength::exact);
        const std::optional<int> index = root ? presetIndexIn(*root) : std::nullopt;
        if (!index)
            return ZELVO_ERROR_FAILED;
        const juce::String name =
            *index == ZELVO_KEEP_PRESET ? instance.getLoadedPresetName() : presetNameAt(instance, *index);
        return instance.loadPreset(name) ? ZELVO_OK : ZELVO_ERROR_FAILED;
    });
}
