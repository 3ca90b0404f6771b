/*
 * Checks the limits of a single filter record and the array that presents a fixed set of filter
 * entries as parameter groups. The groups write straight into plain records owned by the test, so
 * results are read from those records. An owner group stands in as the array's parent and notes
 * the changes reported to it.
 */
#include "modules/groups/IirFilterParameters.h"

#include "modules/groups/Array.h"
#include "tests/support/Parameters.h"

#include <gmock/gmock.h>
#include <zdsp_brontaeq.nanopb.h>

namespace zelvo::test {
namespace {

using PluginParameters::ChangeSource;
using testing::ElementsAre;

// Only the index of each entry is set, and the rest stays zero. The list must not be longer than
// the peq_filter array, as nothing here checks it.
zdsp_brontaeq_state stateWithIndexes(std::initializer_list<int> indexes) {
    zdsp_brontaeq_state state{};
    for (const int index : indexes)
        state.peq_filter[state.peq_filter_count++].index = index;
    return state;
}

struct ArrayOwner final : PluginParameters::ParamGroup {
    explicit ArrayOwner(std::initializer_list<int> indexes)
        : ParamGroup("owner"), state(stateWithIndexes(indexes)) {}

    void declareParams() override { addGroup(0, filters); }
    void subGroupParamChanged(int, int paramIndex, ChangeSource source) override {
        changes.emplace_back(paramIndex, source);
    }

    // Must stay above filters, which binds to this array and its count during construction.
    zdsp_brontaeq_state state;
    zdsp::Array<zdsp::IirFilterParameters> filters{"Peq", state.peq_filter, state.peq_filter_count};
    std::vector<std::pair<int, ChangeSource>> changes;
};

TEST(IirFilterParameters, LimitsTheRecordButAcceptsOddOrdersAndTheTypePastTheLast) {
    zdsp_iir_filter_parameters record{};
    record.gaindb = 40.0f;
    zdsp::IirFilterParameters group("filter", record);
    const GroupHost host(group);
    // Values already in the record are limited too: a frequency of 0 becomes 10, a gain of 40
    // becomes 25 and a q of 0 becomes 0.1.
    EXPECT_EQ(std::tuple(record.fchz, record.gaindb, record.q), std::tuple(10.0f, 25.0f, 0.1f));

    loadSettings(group, "type='9' fchz='440' gaindb='-3' q='2' order='3' enabled='true'");
    EXPECT_EQ(std::tuple(record.fchz, record.gaindb, record.q), std::tuple(440.0f, -3.0f, 2.0f));
    // Type 9 is limited to 8, while the odd order 3 is kept as it is.
    EXPECT_EQ(std::tuple(int{record.type}, record.order, record.enabled), std::tuple(8, 3, true));
}

TEST(IirFilterArray, GivesEveryEntryAnIndexOfItsOwn) {
    const ArrayOwner owner({4, 0, 7});
    std::vector<int> indexes;
    for (const zdsp_brontaeq_peq& entry : std::span(owner.state.peq_filter, owner.state.peq_filter_count))
        indexes.push_back(entry.index);
    // The given indexes keep their places, and the unused ones follow in rising order until all
    // ten are present. The count in the state grows from 3 to 10.
    EXPECT_THAT(indexes, ElementsAre(4, 0, 7, 1, 2, 3, 5, 6, 8, 9));

    // Indexes must be unique and lie between 0 and 9, or construction throws.
    EXPECT_THROW(ArrayOwner({3, 3}), std::logic_error);
    EXPECT_THROW(ArrayOwner({10}), std::logic_error);
    EXPECT_THROW(ArrayOwner({-1}), std::logic_error);
}

TEST(IirFilterArray, TellsItsParentOfEditsAndLoads) {
    ArrayOwner owner({9, 8});
    const GroupHost host(owner);
    // The number in the path is the position counted from one, not the stored index: Filter:2 is
    // peq_filter[1], whose index is 8.
    setParam(owner, "Peq/Filter:2/gaindb", 25.0);
    EXPECT_EQ(owner.state.peq_filter[1].filter.gaindb, 25.0f);

    loadXml(owner, "<o><Peq><Filter q='3'/><Filter:10 q='4'/></Peq></o>");
    EXPECT_EQ(owner.state.peq_filter[0].filter.q, 3.0f);
    EXPECT_EQ(owner.state.peq_filter[9].filter.q, 4.0f);
    // A load that touches two filters is reported once, with internal as its source. Both reports
    // carry -1 instead of a parameter's number.
    EXPECT_THAT(owner.changes,
                ElementsAre(std::pair(-1, ChangeSource::ui), std::pair(-1, ChangeSource::internal)));
}

} // namespace
} // namespace zelvo::test
