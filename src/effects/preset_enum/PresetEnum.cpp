/*
 * Builds the text of a C enumeration with one enumerator for each name, numbered from 0 in list
 * order.
 */
#include "effects/preset_enum/PresetEnum.h"

namespace zelvo {
namespace {

constexpr const char* kIdentifierCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";

} // namespace

juce::String presetListAsEnum(const PresetEnumStyle& style, const juce::String& listName,
                              const juce::StringArray& names) {
    const juce::String stem = style.prefix + listName;
    juce::String text;
    text << "\n//" << style.title << " \n typedef enum \n{ \n";
    // With the stem "SFXPresets_Main", a first name "Rock & Pop" gives "SFXPresets_Main_RockPop =
    // 0".
    for (int index = 0; index < names.size(); ++index)
        text << "    " << stem << "_" << names[index].retainCharacters(kIdentifierCharacters) << " = "
             << index << ", \n";
    text << "} " << stem << "_t; \n //Used in: " << style.loadFunction << "() as 'index' \n";
    return text;
}

} // namespace zelvo
