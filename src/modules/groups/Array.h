/// A group for each entry of a repeated field whose entries hold an `index` and a `filter`:
///
///     zdsp::Array<zdsp::IirFilterParameters> filters_{"Peq", record.peq, record.peq_count};
#pragma once

#include "modules/base/RecordGroup.h"
#include "modules/groups/EntryIndexes.h"

#include <deque>
#include <stdexcept>

namespace zdsp {

template <class Element>
class Array final : public ForwardingGroup {
public:
    /// Fills the field up: the entries beyond `count` get the lowest indexes still free, and keep their
    /// presence flags. Throws `std::logic_error` for an index that is out of range or used twice.
    template <class Entry, size_t kCapacity, class Count>
    Array(const juce::String& name, Entry (&entries)[kCapacity], Count& count) : ForwardingGroup(name) {
        if (!completeIndexes(entries, count, &Entry::index))
            throw std::logic_error(kIndexInUse);
        for (Entry& entry : entries)
            elements_.emplace_back("Filter", entry.filter);
    }

    void declareParams() override {
        for (Element& element : elements_)
            addGroup(getNumGroups(), element);
    }

    void endParamsUpdate() override { forwardToParent(ChangeSource::internal); }

private:
    /// A deque, because groups cannot move.
    std::deque<Element> elements_;
};

} // namespace zdsp
