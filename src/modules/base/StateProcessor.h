/// A module processor that mirrors its module's state message in a nanopb record, `state_`. The record is
/// read at construction, so the module's built-in values become the defaults of the parameters bound to its
/// fields; every change pushes it back whole.
#pragma once

#include "modules/base/Processor.h"
#include "modules/base/StateCodec.h"
#include "zdsp/core/blob.h"

#include <stdexcept>

namespace zdsp {

/// The text of the `std::runtime_error` that each step throws.
struct StateErrors {
    const char* read = "fail retrieve state parameter";
    const char* decode = "fail to decode state parameter";
    const char* encode = "fail to encode state parameter";
    /// Null lets a refused push pass in silence.
    const char* push = nullptr;
};

template <class Record>
class StateProcessor : public Processor {
protected:
    StateProcessor(IZelvoPluginProcessorAssets* assets, const ModuleBinding& binding, StateErrors errors)
        : Processor(assets, binding), errors_(errors) {
        fetchState();
    }

    void pushState() override {
        if (!pushRecord(state_) && errors_.push != nullptr)
            throw std::runtime_error(errors_.push);
    }

    /// Replaces `state_` with what the module holds.
    void fetchState() {
        std::vector<std::uint8_t> bytes;
        if (!getModuleParam(getStateBlobId(), bytes))
            throw std::runtime_error(errors_.read);
        const auto record = decode<Record>(bytes);
        if (!record)
            throw std::runtime_error(errors_.decode);
        state_ = *record;
    }

    /// False when the module refuses it.
    bool pushRecord(const Record& record) {
        return setModuleParam(getStateBlobId(), encodeStateRecord(record));
    }

    std::string encodeStateRecord(const Record& record) const {
        auto bytes = encodeRecord(nanopb::MessageDescriptor<Record>::fields(), &record);
        if (!bytes)
            throw std::runtime_error(errors_.encode);
        return std::move(*bytes);
    }

    Record state_{};

private:
    StateErrors errors_;
};

} // namespace zdsp
