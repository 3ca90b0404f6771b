/// The parameter groups of Brontavox 3's virtual bass, each bound to its part of the state record.
#pragma once

#include "modules/bv3/MessageGroup.h"

#include <zdsp_virtualbass.nanopb.h>

namespace zdsp::bv3 {

/// One harmonic generator.
class VBSubBand final : public MessageGroup<zdsp_nld_parameters> {
public:
    enum {
        kHarmonicsEnable,
        kSlope,
        kRange,
        kOddEven,
        kSoftLimit,
        kGain,
        kSoftness,
        kClipEnable,
        kClipSoftLimit,
        kClipSoftness,
        kAttack,
        kRelease,
        kHold,
        kLookahead,
        kReleaseShape
    };

    using MessageGroup::MessageGroup;
    void declareParams() override;
};

/// "PassBandGain" is a second name for "BassGain", with a narrower range.
class VB final : public MessageGroup<zdsp_virtualbass_parameters> {
public:
    enum { kPassBandGain, kBassGain, kHarmonicsEnable, kEnabled };
    enum { kLowDevice, kUpperDevice };

    using MessageGroup::MessageGroup;
    void declareParams() override;
    /// Either name sets the gain; "BassGain" wins when both are there.
    void readFromXml(const juce::XmlElement* element, bool recurse, XmlMode mode) override;

private:
    VBSubBand lowDevice_{"NLD1", record_.nld_1};
    VBSubBand upperDevice_{"NLD2", record_.nld_2};
};

} // namespace zdsp::bv3
