/// The parameter "mimoFilterPath" of a processor: the name of the asset whose bytes are its module's filter
/// matrix. The processor owns that asset, and takes it out of a writable store when it goes.
#pragma once

#include "modules/base/Processor.h"

namespace zdsp {

class MimoFilterAsset {
public:
    MimoFilterAsset(Processor& owner, int blobId) : owner_(owner), blobId_(blobId) {}
    ~MimoFilterAsset();
    MimoFilterAsset(const MimoFilterAsset&) = delete;
    MimoFilterAsset& operator=(const MimoFilterAsset&) = delete;

    void declareParam(int index);

    std::vector<std::uint8_t> read() const { return owner_.readAsset(path_); }
    /// A missing or empty asset clears the parameter, and leaves the module with the filter that it has. So
    /// does one that the module refuses, which is logged.
    void push();
    void addTo(ResourceMap& resources) const;

private:
    Processor& owner_;
    int blobId_;
    juce::String path_;
    PluginParameters::StringParam* param_ = nullptr;
};

} // namespace zdsp
