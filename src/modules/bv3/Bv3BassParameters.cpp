/*
 * Binds the fields of the bass records to parameters. `bass_gain` has two of them, "PassBandGain"
 * from -50 dB and "BassGain" from -80 dB, both up to 20 dB. The code keeps the narrower one from
 * spoiling a value that only the wider one can hold: it reads without writing back, it is declared
 * first, and a load gives both names a value before the base class reads them.
 */
#include "modules/bv3/Bv3BassParameters.h"

namespace zdsp::bv3 {
namespace {

constexpr const char* kPassBandGainName = "PassBandGain";
constexpr const char* kBassGainName = "BassGain";
constexpr float kMinPassBandGainDb = -50.0f;
constexpr float kMinBassGainDb = -80.0f;
constexpr float kMaxGainDb = 20.0f;

/// A float parameter for a variable that may lie outside its range: reading it leaves the variable alone.
class NarrowViewParam final : public PluginParameters::TypeParam<float>,
                              PluginParameters::IdentityMap<float> {
public:
    NarrowViewParam(const juce::String& name, float& variable, float minimum, float maximum,
                    PluginParameters::ParamOptions options)
        : TypeParam(name, variable, options) {
        updateMappedMin(minimum);
        updateMappedMax(maximum);
    }

    float getValue() override { return normaliseMapped(variable_); }
    bool setValue(float normalised) override {
        // NaN is turned away before `assign`, since it fails every comparison and could slip
        // through a range check.
        return !std::isnan(normalised) && assign(fromNormalised(normalised));
    }
    double getMin() const override { return getMappedMin(); }
    double getMax() const override { return getMappedMax(); }

private:
    float readAttribute(const juce::XmlElement& element) const override {
        // A missing attribute gives the default, and so does one that reads as NaN.
        const auto value = static_cast<float>(element.getDoubleAttribute(getXmlName(), default_));
        return std::isnan(value) ? default_ : value;
    }
    void writeAttribute(juce::XmlElement& element) const override {
        // Only the written copy is limited: at -70 dB this name is saved as -50, and the variable
        // stays at -70.
        element.setAttribute(getXmlName(), static_cast<double>(getMappedClamped(variable_)));
    }
    // The reference would allow the limited value to be stored back, which is just what this
    // parameter must not do.
    float limitAndNormalise(float& value) const override { return getNormalised(value); }
};

} // namespace

void VBSubBand::declareParams() {
    addBoolParam(kHarmonicsEnable, "HarmonicsEnable", record_.harmonics_enable);
    addFloatParam(kSlope, "Slope", record_.slope, -20.0f, 0.0f);
    addFloatParam(kRange, "Range", record_.range, 2.0f, 5.0f);
    addFloatParam(kOddEven, "OddEven", record_.oddeven, -1.0f, 1.0f);
    addFloatParam(kSoftLimit, "SoftLimit", record_.soft_limit, -20.0f, 20.0f);
    addFloatParam(kGain, "Gain", record_.gain, -20.0f, 20.0f);
    addFloatParam(kSoftness, "Softness", record_.softness, 0.0f, 1.0f);
    addBoolParam(kClipEnable, "ClipEnable", record_.clip_enable);
    addFloatParam(kClipSoftLimit, "ClipSoftLimit", record_.clip_soft_limit, -20.0f, 20.0f);
    addFloatParam(kClipSoftness, "ClipSoftness", record_.clip_softness, 0.0f, 1.0f);
    addFloatParam(kAttack, "AttackMs", record_.attack_ms, 1.0f, 100.0f);
    addFloatParam(kRelease, "ReleaseMs", record_.release_ms, 1.0f, 1000.0f);
    addFloatParam(kHold, "HoldMs", record_.hold_ms, 0.0f, 50.0f);
    addFloatParam(kLookahead, "LookAheadTimeMs", record_.lookahead_time_ms, 0.0f, 50.0f);
    addFloatParam(kReleaseShape, "LsRelShapeIndex", record_.ls_rel_shape, 0.0f, 1.0f);
}

// For a gain of -70 dB the first parameter can commit no less than -50, and the second then puts
// -70 into the same field. Declared the other way round, the field would end at -50.
void VB::declareParams() {
    // Values are committed in this order, so "BassGain" has the last word.
    createParam<NarrowViewParam>(kPassBandGain, kPassBandGainName, record_.bass_gain, {}, kMinPassBandGainDb,
                                 kMaxGainDb);
    addFloatParam(kBassGain, kBassGainName, record_.bass_gain, kMinBassGainDb, kMaxGainDb);
    addBoolParam(kHarmonicsEnable, "HarmonicsEnable", record_.harmonics_enable);
    addBoolParam(kEnabled, "VBEnabled", record_.enabled);
    // nanopb leaves a sub-message out of the encoding while its `has_` flag is false, so each
    // device group is given its flag along with its record.
    addMessageGroup(kLowDevice, lowDevice_, record_.has_nld_1);
    addMessageGroup(kUpperDevice, upperDevice_, record_.has_nld_2);
}

// Both parameters write one field, so a name missing from the XML could put its default over the
// value stored under the other. "BassGain" wins when both are present: -70 is copied to both
// names. "PassBandGain" alone, say -60, gives a "BassGain" of -50, the least that the narrow range
// allows. With neither, nothing is added.
void VB::readFromXml(const juce::XmlElement* element, bool recurse, XmlMode mode) {
    if (element == nullptr)
        return;
    // The additions go into a copy, as the caller's element is const.
    juce::XmlElement withBothNames(*element);
    if (element->hasAttribute(kBassGainName))
        withBothNames.setAttribute(kPassBandGainName, element->getStringAttribute(kBassGainName));
    else if (element->hasAttribute(kPassBandGainName))
        withBothNames.setAttribute(kBassGainName,
                                   std::clamp<double>(element->getDoubleAttribute(kPassBandGainName),
                                                      kMinPassBandGainDb, kMaxGainDb));
    MessageGroup::readFromXml(&withBothNames, recurse, mode);
}

} // namespace zdsp::bv3
