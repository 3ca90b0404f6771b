/// Parameter groups for the parts of a state record. The framework reports a change only to the group and its
/// parent; these pass it on, so that the processor hears of it from any depth.
#pragma once

#include "framework/ParamGroup.h"

namespace zdsp {

class ForwardingGroup : public PluginParameters::ParamGroup {
public:
    /// The parameter index of a change that comes from further down.
    static constexpr int kNested = -1;

    using ParamGroup::ParamGroup;

    void subGroupParamChanged(int, int, ChangeSource source) override { forwardToParent(source); }

protected:
    void forwardToParent(ChangeSource source) {
        if (ParamGroup* parent = getParent())
            parent->subGroupParamChanged(getIndexInParent(), kNested, source);
    }
};

/// A subclass binds the fields of `record_` in `declareParams`.
template <class Record>
class RecordGroup : public ForwardingGroup {
public:
    RecordGroup(const juce::String& name, Record& record) : ForwardingGroup(name), record_(record) {}

protected:
    Record& record_;
};

} // namespace zdsp
