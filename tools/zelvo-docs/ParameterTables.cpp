/*
 * Turns a parameter tree into Markdown in two passes. readElement() copies the tree into Elements
 * from the leaves up, folding numbered attributes and like siblings as it goes; Writer then walks
 * the copy and writes tables. Both passes rest on shapeOf(): equal shapes let siblings fold, let
 * Writer refer back to an earlier table, and let two elements be walked side by side by index.
 */
#include "ParameterTables.h"

#include "Markdown.h"

#include <algorithm>
#include <map>

namespace zelvo::docs {
namespace {

using namespace PluginParameters;

// A run of neighbouring attributes with one range, which becomes one table row. Two names in three
// folded elements give six defaults, one element after the other.
struct Attribute {
    juce::StringArray names;
    juce::String range;
    /// One for each name, in each of the elements that have been folded together.
    juce::StringArray defaults;
};

struct Element {
    juce::StringArray names;
    std::vector<Attribute> attributes;
    std::vector<Element> children;
};

// Reading the tree.

juce::String rangeOf(const Param& param) {
    if (dynamic_cast<const BoolParam*>(&param) != nullptr)
        return "switch";
    if (dynamic_cast<const StringParam*>(&param) != nullptr)
        return "text";
    // The limits are held in mapped form, so they are converted back before they are printed as
    // linear gains.
    if (const auto* gain = dynamic_cast<const LogFloatParam*>(&param))
        return number(gain->fromMapped(gain->getMappedMin())) + " to " +
               number(gain->fromMapped(gain->getMappedMax())) + ", linear";
    return number(param.getMin()) + " to " + number(param.getMax());
}

// Not const, because the last case has to reset the parameter to learn its default.
juce::String defaultOf(Param& param) {
    if (const auto* flag = dynamic_cast<const BoolParam*>(&param))
        return flag->getDefault() ? "true" : "false";
    if (const auto* text = dynamic_cast<const StringParam*>(&param))
        return text->getDefault().isEmpty() ? "empty" : code(text->getDefault());
    if (const auto* real = dynamic_cast<const TypeParam<float>*>(&param))
        return number(real->getDefault());
    // What a missing attribute gives: a default outside the range is moved into it.
    if (const auto* whole = dynamic_cast<const IntParam*>(&param))
        return number(std::clamp(whole->getDefault(), static_cast<int>(whole->getMin()),
                                 static_cast<int>(whole->getMax())));
    // Enumerations have no type in common.
    param.restoreDefault();
    // The value is taken as a fraction of the range: 0.5 between 0 and 4 gives 2.
    return number(param.getMin() + param.getValue() * (param.getMax() - param.getMin()));
}

// Trims the end of the name only: band2 and band10 match, but b1gain and b2gain do not.
bool differOnlyInNumber(const juce::String& name, const juce::String& other) {
    return name.trimCharactersAtEnd(kNumbering) == other.trimCharactersAtEnd(kNumbering);
}

void addAttribute(Element& element, Param& param) {
    // The note is part of the range, so an attribute kept in presets alone never shares a row with
    // one that is also in the state.
    const juce::String range =
        rangeOf(param) + (param.isStoredIn(XmlMode::state) ? "" : " (preset files only)");
    auto& attributes = element.attributes;
    // Compares with the last row only, which keeps the order of the tree. The test for empty comes
    // first because back() needs an element.
    if (attributes.empty() || attributes.back().range != range ||
        !differOnlyInNumber(attributes.back().names[0], param.getXmlName()))
        attributes.push_back({.names = {}, .range = range, .defaults = {}});
    attributes.back().names.add(param.getXmlName());
    attributes.back().defaults.add(defaultOf(param));
}

/// Equal for elements that differ at most in their own names and in their defaults.
juce::String shapeOf(const Element& element) {
    // One attribute gives "gain=0 to 1;", and a child holding it gives "filter(gain=0 to 1;)". The
    // element's own name is left out, but those of its children count.
    juce::String shape;
    for (const Attribute& attribute : element.attributes)
        shape << attribute.names.joinIntoString(",") << "=" << attribute.range << ";";
    for (const Element& child : element.children)
        shape << child.names.joinIntoString(",") << "(" << shapeOf(child) << ")";
    return shape;
}

// Needs two elements of equal shape, which guarantees as many attributes and children at every
// level.
void appendDefaults(Element& element, const Element& twin) {
    for (size_t i = 0; i < element.attributes.size(); ++i)
        element.attributes[i].defaults.addArray(twin.attributes[i].defaults);
    for (size_t i = 0; i < element.children.size(); ++i)
        appendDefaults(element.children[i], twin.children[i]);
}

void addChild(Element& parent, Element child) {
    const juce::String shape = shapeOf(child);
    // An empty shape means that nothing below is stored in XML, so the element is dropped.
    if (shape.isEmpty())
        return;
    // Only the previous sibling can take the child in: band1, band2, eq, band3 become three
    // entries, as eq stands between.
    if (parent.children.empty() || shapeOf(parent.children.back()) != shape ||
        !differOnlyInNumber(parent.children.back().names[0], child.names[0])) {
        parent.children.push_back(std::move(child));
        return;
    }
    parent.children.back().names.addArray(child.names);
    appendDefaults(parent.children.back(), child);
}

Element readElement(const ParamGroup& group) {
    Element element;
    element.names.add(group.getXmlName());
    for (int index = 0; index < group.getNumParams(); ++index) {
        Param& param = *group.checkedParam(index);
        if (param.isStoredIn(XmlMode::state) || param.isStoredIn(XmlMode::preset))
            addAttribute(element, param);
    }
    // Each child is complete, with its own children folded, before its shape is compared with its
    // sibling's.
    for (int index = 0; index < group.getNumGroups(); ++index)
        addChild(element, readElement(*group.getGroup(index)));
    return element;
}

// Writing it.

/// "1" when all are 1; otherwise "5, 1 (3 times), 2".
juce::String listDefaults(const juce::StringArray& defaults) {
    juce::StringArray runs;
    for (const juce::String* start = defaults.begin(); start != defaults.end();) {
        const auto* end =
            std::find_if(start, defaults.end(), [&](const auto& value) { return value != *start; });
        const auto length = static_cast<int>(end - start);
        // A run that fills the whole list needs no count: 1, 1, 1 gives "1", while 5, 1, 1 gives
        // "5, 1 (2 times)".
        const bool isCounted = length > 1 && length < defaults.size();
        runs.add(isCounted ? *start + " (" + juce::String(length) + " times)" : *start);
        start = end;
    }
    return runs.joinIntoString(", ");
}

juce::String tableOf(const Element& element) {
    juce::String table = tableHead({"Attribute", "Range", "Default"});
    for (const Attribute& attribute : element.attributes)
        table += tableRow({listNames(attribute.names), attribute.range, listDefaults(attribute.defaults)});
    return table;
}

/// Notes the defaults of `element` that are not those of `model`, which has the same shape.
void findOtherDefaults(const Element& element, const Element& model, const juce::String& path,
                       juce::StringArray& found) {
    for (size_t i = 0; i < element.attributes.size(); ++i) {
        // Compares the written lists, so three elements with a default of 1 throughout agree with
        // two such elements.
        const juce::String defaults = listDefaults(element.attributes[i].defaults);
        if (defaults != listDefaults(model.attributes[i].defaults))
            found.add(path + listNames(element.attributes[i].names) + " " + defaults);
    }
    for (size_t i = 0; i < element.children.size(); ++i)
        findOtherDefaults(element.children[i], model.children[i],
                          path + listNames(element.children[i].names) + " / ", found);
}

// Remembers the first element of each shape by pointer, so the tree must stay alive and unchanged
// while write() runs.
class Writer {
public:
    juce::String write(const Element& element, const juce::String& path) {
        const juce::String title = "\n**" + (path.isEmpty() ? listNames(element.names) : path) + "**";
        // try_emplace() keeps an existing entry, so later elements are compared with the first of
        // their shape.
        const auto [model, isNew] = described_.try_emplace(shapeOf(element), Described{&element, path});
        // A single row without children is written out again instead of being referred to.
        const bool isWorthReferring = element.attributes.size() > 1 || !element.children.empty();
        if (!isNew && isWorthReferring)
            return title + referTo(model->second, element, path);

        // An element without attributes gets no title either; its name still shows in the paths of
        // its children.
        juce::String text = element.attributes.empty() ? "" : title + "\n\n" + tableOf(element);
        for (const Element& child : element.children)
            text += write(child, (path.isEmpty() ? "" : path + " / ") + listNames(child.names));
        return text;
    }

private:
    struct Described {
        const Element* element;
        juce::String path;
    };

    static juce::String referTo(const Described& model, const Element& element, const juce::String& path) {
        juce::StringArray others;
        findOtherDefaults(element, *model.element, {}, others);
        const auto parentOf = [](const juce::String& of) {
            return of.upToLastOccurrenceOf("/", false, false);
        };
        // A path without a slash comes back whole from parentOf(). Top-level siblings therefore
        // count as unrelated, but their path is just their names, so the text is the same.
        const bool isSibling = parentOf(path) == parentOf(model.path);
        return " is like " + (isSibling ? listNames(model.element->names) : model.path) +
               (others.isEmpty() ? "" : ", with other defaults: " + others.joinIntoString("; ")) + ".\n";
    }

    std::map<juce::String, Described> described_;
};

} // namespace

juce::String parameterTables(const ParamGroup& root) {
    // The temporary tree lives until the end of this expression, longer than the pointers that
    // Writer keeps into it.
    return Writer().write(readElement(root), {});
}

} // namespace zelvo::docs
