/// A parameter group for a message with optional sub-messages. A change or a load anywhere below marks
/// every message around it as present, so that it is encoded.
#pragma once

#include "modules/base/RecordGroup.h"

#include <map>

namespace zdsp::bv3 {

template <class Record>
class MessageGroup : public RecordGroup<Record> {
public:
    using ChangeSource = PluginParameters::ChangeSource;
    using RecordGroup<Record>::RecordGroup;

    void subGroupParamChanged(int subGroupIndex, int, ChangeSource source) override {
        if (const auto flag = presenceFlags_.find(subGroupIndex); flag != presenceFlags_.end())
            *flag->second = true;
        this->forwardToParent(source);
    }

    void endParamsUpdate() override { this->forwardToParent(ChangeSource::internal); }

protected:
    void addMessageGroup(int index, PluginParameters::ParamGroup& group, bool& isPresent) {
        presenceFlags_[index] = &isPresent;
        this->addGroup(index, group);
    }

private:
    std::map<int, bool*> presenceFlags_;
};

} // namespace zdsp::bv3
