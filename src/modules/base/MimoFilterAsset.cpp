/*
 * Passes the bytes of the asset named by path_ to the owner's module, or to a resource map, under
 * blobId_, and removes the asset on destruction.
 */
#include "modules/base/MimoFilterAsset.h"

#include "support/Log.h"

namespace zdsp {

MimoFilterAsset::~MimoFilterAsset() {
    if (path_.isEmpty() || owner_.getAssets() == nullptr)
        return;
    // Removal from a read-only memory store throws, and an exception must not leave a destructor.
    try {
        owner_.getAssets()->remove(path_);
    } catch (const std::exception&) {
        // A read-only store keeps its items.
    }
}

void MimoFilterAsset::declareParam(int index) {
    param_ = &owner_.addStringParam(index, "mimoFilterPath", path_, {.hostVisible = false});
}

void MimoFilterAsset::push() {
    if (const auto bytes = read(); !bytes.empty()) {
        if (!owner_.setModuleParam(blobId_, bytes))
            logMessage(kLogError,
                       "%s cannot use the filter '%s': it is damaged, or its taps are out of range",
                       owner_.getName().toRawUTF8(), path_.toRawUTF8());
    } else if (param_ != nullptr) {
        param_->setValueFromUi(juce::String());
    }
}

void MimoFilterAsset::addTo(ResourceMap& resources) const {
    // An empty read adds no entry to the map.
    if (const auto bytes = read(); !bytes.empty())
        addDefaultsResource(resources, blobId_, bytes);
}

} // namespace zdsp
