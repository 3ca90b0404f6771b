/// One setting of a processor or block: a name and a range for a plain variable of its owner.
/// Values cross this interface normalised to 0..1. Reading XML only stages a value, so that a whole tree can
/// be read first and applied afterwards. No locks: the engine lock guards the bound variables.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace PluginParameters {

class Param;
class ParamGroup;
class PluginProcessor;

/// What an XML element holds: a processor's saved state, or a preset file.
enum class XmlMode { state = 0, preset = 1 };

/// The kinds of XML that a parameter is read from and written to.
enum class Stored { nowhere = 0, everywhere = 1, inState = 2, inPresets = 3 };

enum class ChangeSource {
    host = 1,
    ui = 2,
    /// Loading, resetting, undo, redo and range changes.
    internal = 4
};

struct ParamOptions {
    /// Listed in the processor's index-based host interface, and announced to the host.
    bool hostVisible = true;
    Stored stored = Stored::everywhere;
    /// A second "gain" in the group gets the attribute "gain:2".
    bool uniqueName = true;
};

class ParamListener {
public:
    virtual ~ParamListener() = default;
    virtual void paramChanged(Param& param, ChangeSource source) = 0;
};

class Param {
public:
    virtual ~Param() = default;
    Param(const Param&) = delete;
    Param& operator=(const Param&) = delete;

    /// Also pulls a variable that its owner has set out of range back to the nearer bound.
    virtual float getValue() = 0;
    /// Writes the variable and tells nobody. True when it changed.
    virtual bool setValue(float normalised) = 0;

    /// The range in mapped units: decibels for a log-scaled float.
    virtual double getMin() const { return 0.0; }
    virtual double getMax() const { return 1.0; }

    /// Stages the attribute's value; the default when there is no attribute or no element.
    virtual void readFromXml(const juce::XmlElement* element, XmlMode mode) = 0;
    virtual void writeToXml(juce::XmlElement& element, XmlMode mode) const = 0;

    /// These two tell nobody. True when the variable changed.
    virtual bool commitLoadedValue() = 0;
    virtual bool restoreDefault() = 0;

    /// These two tell the host and the listeners, but not the group's hooks.
    void applyLoadedValue(bool notifyUnchanged, bool markChanged);
    void resetToDefault(bool notifyUnchanged, bool markChanged);

    /// Sets the value and runs the group's hooks if it changed. Does nothing outside a processor's tree.
    void setValueFromUi(float normalised, juce::UndoManager* undoManager = nullptr,
                        bool joinCurrentTransaction = false, ChangeSource source = ChangeSource::ui);

    /// Report a value that the owner has written to the variable itself.
    void notifyOwner(bool callHooks, ChangeSource source);
    void notifyOwnerAndMarkChanged(bool callHooks, ChangeSource source);

    void beginChangeGesture();
    void endChangeGesture();

    void addListener(ParamListener& listener) { listeners_.push_back(&listener); }
    void removeListener(ParamListener& listener) { std::erase(listeners_, &listener); }

    const juce::String& getName() const { return name_; }
    const juce::String& getXmlName() const { return xmlName_; }
    bool isHostVisible() const { return hostVisible_; }
    bool isStoredIn(XmlMode mode) const;
    PluginProcessor* getOwner() const { return owner_; }
    int getIndexInGroup() const { return indexInGroup_; }
    /// The position among the processor's host-visible parameters, or among its internal ones.
    int getTableIndex() const { return tableIndex_; }

    /// Set by the notifying paths, for owners that poll; they clear it themselves.
    bool isChanged() const { return changed_; }
    void setChanged(bool changed) { changed_ = changed; }

    /// Leaves the attribute out while the variable holds the default.
    void setSkipDefault(bool skip) { skipDefault_ = skip; }
    /// Runs the group's hooks for every host write, even one that changes nothing.
    void setNotifyUnchanged(bool notify) { notifyUnchanged_ = notify; }
    /// Wraps announcements to the host in a change gesture; on from the start.
    void setUsesGestures(bool use) { usesGestures_ = use; }

protected:
    Param(const juce::String& name, ParamOptions options);

    bool skipsDefault() const { return skipDefault_; }
    void beginUndoTransaction(juce::UndoManager& undoManager) const;

    float stagedNormalised_ = 0.0f;

private:
    friend class ParamGroup;
    friend class PluginProcessor;

    bool takesPartInBulkUpdates() const { return owner_ != nullptr && stored_ != Stored::nowhere; }
    void reportBulkUpdate(bool changed, float normalised, bool notifyUnchanged, bool markChanged);
    void tellListeners(ChangeSource source);

    juce::String name_;
    juce::String xmlName_;
    bool hostVisible_;
    Stored stored_;
    bool changed_ = false;
    bool skipDefault_ = false;
    bool notifyUnchanged_ = false;
    bool usesGestures_ = true;

    PluginProcessor* owner_ = nullptr;
    ParamGroup* group_ = nullptr;
    int indexInGroup_ = 0;
    int tableIndex_ = 0;
    std::vector<ParamListener*> listeners_;
};

} // namespace PluginParameters

namespace zelvo {

/// Sets a parameter to a value in its own units, limited to its range.
void setPlainValue(PluginParameters::Param& param, float value);

} // namespace zelvo
