/// An effect's list of presets or filters as the source text of a C enumeration, so that a host's developer
/// can name the indexes that the effect's load function takes. An offline aid.
#pragma once

#include <juce_core/juce_core.h>

namespace zelvo {

struct PresetEnumStyle {
    const char* title;
    /// Begins the enumerators and the type's name.
    const char* prefix;
    const char* loadFunction;
};

inline constexpr PresetEnumStyle kEqualizerPresetEnum{"MultiBandEQ presets", "MultiBandEQPresets_",
                                                      "Zelvo_MultiBandEQ_loadPreset"};
inline constexpr PresetEnumStyle kSonvaleFilterEnum{"Sonvale filters", "ZelvoSVFilters_",
                                                    "Zelvo_Sonvale_loadFilter"};
inline constexpr PresetEnumStyle kSfxPresetEnum{"SFX Presets", "SFXPresets_", "Zelvo_SFX_loadPreset"};

/// The names lose every character that an identifier cannot hold; `listName` is used as it stands.
juce::String presetListAsEnum(const PresetEnumStyle& style, const juce::String& listName,
                              const juce::StringArray& names);

} // namespace zelvo
