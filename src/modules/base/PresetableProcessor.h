/// A `StateProcessor` that also hands out and takes its state record as protobuf bytes.
#pragma once

#include "modules/base/Presetable.h"
#include "modules/base/StateProcessor.h"

#include <google/protobuf/message.h>

namespace zdsp {

template <class Record>
class PresetableProcessor : public StateProcessor<Record>, public Presetable {
public:
    std::string getPackageName() const override { return packageNameOf(prototype_); }
    std::string encodeState() const override { return this->encodeStateRecord(this->state_); }

    bool applyState(const std::string& bytes) override {
        const auto record = decode<Record>(Bytes(bytes));
        if (!record || !adoptState(*record))
            return false;
        // Nothing is staged, so this only tells the host and ends in the usual push.
        this->applyLoadedValuesNotifying(true, true, true);
        return true;
    }

    std::unique_ptr<google::protobuf::Message> parseStateMessage(const std::string& bytes) const override {
        return parseMessage(prototype_, bytes);
    }

protected:
    /// `prototype` is the `default_instance()` of the generated class that matches `Record`.
    PresetableProcessor(IZelvoPluginProcessorAssets* assets, const ModuleBinding& binding, StateErrors errors,
                        const google::protobuf::Message& prototype)
        : StateProcessor<Record>(assets, binding, errors), prototype_(prototype) {}

    /// Takes what `applyState` has decoded into `state_`. False refuses it, with nothing changed.
    virtual bool adoptState(const Record& decoded) {
        this->state_ = decoded;
        return true;
    }

private:
    const google::protobuf::Message& prototype_;
};

} // namespace zdsp
