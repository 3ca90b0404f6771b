/// A group for each entry of a repeated field whose entries hold an `index` and a `filter`:
///
///     zdsp::Array<zdsp::IirFilterParameters> filters_{"Peq", record.peq, record.peq_count};
#pragma once

#include "modules/base/RecordGroup.h"

#include <bitset>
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
        std::bitset<kCapacity> used;
        for (size_t position = 0; position < kCapacity; ++position) {
            Entry& entry = entries[position];
            if (position >= static_cast<size_t>(count))
                for (entry.index = 0; used[entry.index];)
                    ++entry.index;
            if (static_cast<size_t>(entry.index) >= kCapacity || used[entry.index])
                throw std::logic_error("protobuf index already in use");
            used.set(entry.index);
            elements_.emplace_back("Filter", entry.filter);
        }
        count = kCapacity;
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
