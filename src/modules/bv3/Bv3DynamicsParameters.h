/// The parameter groups of Brontavox 3's spectral compander, each bound to its part of the state record.
#pragma once

#include "modules/bv3/MessageGroup.h"

#include <bvfd.nanopb.h>

#include <deque>

namespace zdsp::bv3 {

class Compressor final : public MessageGroup<zdsp_bvfd_compressor_parameters> {
public:
    enum {
        kThreshold,
        kKneeWidth,
        kMaxAttenuation,
        kMakeup,
        kHoldTime,
        kAttack,
        kGainSmooth,
        kRatio,
        kFasterRelease,
        kEnabled
    };

    using MessageGroup::MessageGroup;
    void declareParams() override;
};

class Expander final : public MessageGroup<zdsp_bvfd_expander_parameters> {
public:
    enum { kThreshold, kKneeWidth, kMaxAttenuation, kRatio, kRelease, kAttack, kEnabled };

    using MessageGroup::MessageGroup;
    void declareParams() override;
};

class Compander final : public MessageGroup<zdsp_bvfd_compander_parameters> {
public:
    enum { kCompressor, kExpander };

    using MessageGroup::MessageGroup;
    void declareParams() override;

    Compressor compressor{"Compressor", record_.compressor};
    Expander expander{"Expander", record_.expander};
};

class Band final : public MessageGroup<zdsp_bvfd_band_parameters> {
public:
    enum { kDiffmax };

    using MessageGroup::MessageGroup;
    void declareParams() override;

    Compander compander{"Compander", record_.compander};
};

/// The five bands, which XML knows as "Band" and "Band:2" to "Band:5".
class BandArray final : public ForwardingGroup {
public:
    using Records = decltype(zdsp_bvfd_parameters::multi_band_compander);

    /// The records beyond `count` get the lowest band indexes still free. Throws `std::logic_error` for an
    /// index that is out of range or used twice.
    BandArray(const juce::String& name, Records& records, pb_size_t& count);
    void declareParams() override;
    void endParamsUpdate() override { forwardToParent(ChangeSource::internal); }

    Band& operator[](int position) { return bands_.at(position); }

private:
    std::deque<Band> bands_;
};

class BVFD final : public MessageGroup<zdsp_bvfd_parameters> {
public:
    enum { kBandLimits, kPreCompander, kBands, kPostCompander };
    enum { kDryWet, kCompressorsEnabled, kExpandersEnabled };

    using MessageGroup::MessageGroup;
    void declareParams() override;

    Compander preCompander{"PreCompander", record_.pre_compander};
    BandArray bands{"MultiBandCompander", record_.multi_band_compander, record_.multi_band_compander_count};
    Compander postCompander{"PostCompander", record_.post_compander};

private:
    /// The record's own count has 16 bits.
    int numBandLimits_ = record_.band_limits_count;
};

} // namespace zdsp::bv3
