/*
 * Checks how modes, which are named sets of parameter values, are read, edited, selected and
 * written. The fixture's callback records each id and value that the manager hands on, so the
 * tests can tell storing a value from acting on it. Named modes act only while selected, whereas
 * the nameless mode acts as soon as it is read.
 */
#include "config/meta/ModeManager.h"

#include <gmock/gmock.h>

#include <utility>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class Modes : public testing::Test {
protected:
    bool read(const char* xml) { return manager.readModesXml(*juce::parseXML(xml)); }

    std::string written() const {
        return manager.writeModesXml()
            ->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
            .toStdString();
    }

    // Declared before manager, whose callback appends to it, so it exists for as long as the
    // manager does.
    std::vector<std::pair<int, float>> handedOn;
    ModeManager manager{[this](int id, float value) { handedOn.emplace_back(id, value); }};
};

// Child tags match in any case, both "night" elements end up in one mode, and the value "loud" is
// read as 0. Id 2 is known only through "day", so "night" reports 0 for it but does not write it.
TEST_F(Modes, NamedModesMergeStayInactiveAndAreWrittenSortedWithOnlyTheirOwnValues) {
    EXPECT_TRUE(read(R"(<Modes>
        <Mode name="night"><Parameter id="4" value="0.5"/></Mode>
        <Other name="ignored"/>
        <mode name="day"><parameter id="2" value="loud"/></mode>
        <Mode name="night"><Parameter id="1" value="-1"/></Mode>
    </Modes>)"));

    EXPECT_THAT(handedOn, IsEmpty());
    EXPECT_EQ(written(), R"(<Modes><Mode name="day"><Parameter id="2" value="0.0"/></Mode>)"
                         R"(<Mode name="night"><Parameter id="1" value="-1.0"/>)"
                         R"(<Parameter id="4" value="0.5"/></Mode></Modes>)");
    EXPECT_EQ(manager.getModeParameter("night", 4), 0.5f);
    EXPECT_EQ(manager.getModeParameter("night", 2), 0.0f);
    EXPECT_EQ(manager.getModeParameter("dusk", 4), 0.0f);
}

TEST_F(Modes, TheRootTagMustMatchInCase) {
    EXPECT_FALSE(read(R"(<modes><Mode name="day"/></modes>)"));
    EXPECT_THAT(manager.getModeNames(), IsEmpty());
}

TEST_F(Modes, TheNamelessModeActsOnEachChangeAndSkipsIdsThatItLacks) {
    EXPECT_TRUE(read(R"(<Modes>
        <Mode name="day"><Parameter id="1" value="1"/></Mode>
        <Mode>
            <Parameter id="3" value="0.5"/>
            <Parameter id="3" value="0.5"/>
            <Parameter id="9" value="0"/>
            <Parameter id="2" value="0.25"/>
        </Mode>
    </Modes>)"));
    // Each change hands on all values of the mode in order of id. The first 3 gives one pair; its
    // repeat and the zero for 9 change nothing; id 2 then gives 2, 3 and 9. Id 1 belongs to "day"
    // alone and is left out.
    EXPECT_THAT(handedOn, ElementsAre(Pair(3, 0.5f), Pair(2, 0.25f), Pair(3, 0.5f), Pair(9, 0.0f)));
}

TEST_F(Modes, EditingAndSelecting) {
    EXPECT_TRUE(manager.addMode("day"));
    EXPECT_FALSE(manager.addMode("day"));
    EXPECT_FALSE(manager.setModeParameter("day", 1, 0.5f));
    manager.addParameterId(1);
    manager.addParameterId(2);
    EXPECT_FALSE(manager.setModeParameter("night", 1, 0.5f));
    EXPECT_TRUE(manager.setModeParameter("day", 1, 0.5f));

    EXPECT_TRUE(manager.selectMode("day"));
    EXPECT_FALSE(manager.selectMode("night"));
    EXPECT_EQ(manager.getCurrentMode(), "day");
    // The exchange empties the record, so the next check sees only later calls. Id 2 is known but
    // has no value in "day", so it is not handed on.
    EXPECT_THAT(std::exchange(handedOn, {}), ElementsAre(Pair(1, 0.5f)));

    EXPECT_TRUE(manager.removeParameterId(1));
    EXPECT_FALSE(manager.removeParameterId(1));
    EXPECT_TRUE(manager.setModeParameter("day", 2, -1.0f));
    // Removing id 1 also took its value out of "day"; otherwise the pair for 1 would come first.
    EXPECT_THAT(handedOn, ElementsAre(Pair(2, -1.0f)));

    EXPECT_TRUE(manager.removeMode("day"));
    EXPECT_FALSE(manager.removeMode("day"));
    EXPECT_EQ(written(), "<Modes/>");
}

} // namespace
