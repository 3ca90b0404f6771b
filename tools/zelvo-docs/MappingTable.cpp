/*
 * Tabulates which attribute each mappable id sets, by experiment: rowOf() applies a record's
 * minimum and then its maximum, and compares readings of the whole parameter tree. mappingTable()
 * folds the rows that differ only in numbering. The processor is left with the last values
 * applied.
 */
#include "MappingTable.h"

#include "Markdown.h"

#include <algorithm>

namespace zelvo::docs {
namespace {

using namespace PluginParameters;

struct Reading {
    juce::String path;
    bool isInDecibels;
    float value;
};

// Lists a group's own parameters, then its subgroups, depth first. rowOf() pairs two such lists by
// index, so applying a value must not change the form of the tree.
void readAll(const ParamGroup& group, const juce::String& path, std::vector<Reading>& readings) {
    for (int index = 0; index < group.getNumParams(); ++index) {
        Param* param = group.checkedParam(index);
        readings.push_back(
            {path + param->getXmlName(), dynamic_cast<LogFloatParam*>(param) != nullptr, param->getValue()});
    }
    for (int index = 0; index < group.getNumGroups(); ++index)
        readAll(*group.getGroup(index), path + group.getGroup(index)->getXmlName() + "/", readings);
}

std::vector<Reading> readAfter(ZelvoPluginProcessor& processor, const ModuleParameter& record, float value) {
    std::vector<Reading> readings;
    processor.applyModuleParameter(record, value);
    readAll(processor, {}, readings);
    return readings;
}

/// The ids that set one attribute of like elements.
struct Row {
    juce::StringArray ids;
    juce::StringArray paths;
    juce::String values;
};

Row rowOf(ZelvoPluginProcessor& processor, const ModuleParameter& record) {
    const auto low = readAfter(processor, record, record.minimum);
    const auto high = readAfter(processor, record, record.maximum);

    // Where two attributes share a value, the later one is the one that a preset sets.
    Reading moved{"nothing", false, 0.0f};
    for (size_t i = 0; i < low.size(); ++i)
        if (low[i].value != high[i].value)
            moved = low[i];
    return {juce::String(record.id), moved.path,
            number(record.minimum) + " to " + number(record.maximum) + (moved.isInDecibels ? " dB" : "")};
}

// Digits and colons are dropped anywhere in the path, so band1/gain and band2/gain match. The
// first path stands for its row, since others join only when they match it.
bool areAlike(const Row& row, const Row& other) {
    return row.values == other.values &&
           row.paths[0].removeCharacters(kNumbering) == other.paths[0].removeCharacters(kNumbering);
}

} // namespace

juce::String mappingTable(ZelvoPluginProcessor& processor) {
    std::vector<Row> rows;
    for (const ModuleParameter& record : processor.getModuleParameters()) {
        const Row row = rowOf(processor, record);
        // Looks through all earlier rows, so interleaved ids fold too: ids 1 to 4 for band1/gain,
        // band1/q, band2/gain and band2/q give the rows "1, 3" and "2, 4" if their values agree.
        const auto like =
            std::find_if(rows.begin(), rows.end(), [&](const Row& other) { return areAlike(row, other); });
        if (like == rows.end()) {
            rows.push_back(row);
        } else {
            like->ids.addArray(row.ids);
            like->paths.addArray(row.paths);
        }
    }

    juce::String table = tableHead({"Id", "Sets", "Values"});
    for (const Row& row : rows)
        table += tableRow({row.ids.joinIntoString(", "), listNames(row.paths), row.values});
    return table;
}

} // namespace zelvo::docs
