/// The concrete parameters: bool, int or enumeration, float and string. Each is bound to a variable that
/// outlives it, and takes the value that the variable holds at creation as its default.
#pragma once

#include "framework/Param.h"
#include "framework/ValueMap.h"
#include "support/xml/IntAttribute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace PluginParameters {

/// Binding, default and staging; a subclass supplies the range and the attribute's text.
template <class T>
class TypeParam : public Param {
public:
    using Value = T;

    const T& get() const { return variable_; }
    const T& getDefault() const { return default_; }

    void readFromXml(const juce::XmlElement* element, XmlMode mode) final {
        if (!isStoredIn(mode))
            return;
        isStaged_ = true;
        staged_ = element != nullptr ? readAttribute(*element) : default_;
        stagedNormalised_ = limitAndNormalise(staged_);
    }

    void writeToXml(juce::XmlElement& element, XmlMode mode) const final {
        if (isStoredIn(mode) && !(skipsDefault() && variable_ == default_))
            writeAttribute(element);
    }

    bool commitLoadedValue() final { return std::exchange(isStaged_, false) && assign(staged_); }
    bool restoreDefault() final { return assign(default_); }

protected:
    TypeParam(const juce::String& name, T& variable, ParamOptions options)
        : Param(name, options), variable_(variable), default_(variable), staged_(variable) {}

    /// The attribute's value, or the default without one.
    virtual T readAttribute(const juce::XmlElement& element) const = 0;
    virtual void writeAttribute(juce::XmlElement& element) const = 0;
    /// Brings `value` into range and returns its normalised form.
    virtual float limitAndNormalise(T& value) const = 0;

    /// True when the variable changed.
    bool assign(const T& value) { return std::exchange(variable_, value) != value; }

    T& variable_;
    const T default_;
    T staged_;

private:
    bool isStaged_ = false;
};

class BoolParam final : public TypeParam<bool> {
public:
    BoolParam(const juce::String& name, bool& variable, ParamOptions options = {})
        : TypeParam(name, variable, options) {}

    float getValue() override { return limitAndNormalise(variable_); }
    bool setValue(float normalised) override { return assign(normalised > 0.5f); }

private:
    bool readAttribute(const juce::XmlElement& element) const override;
    void writeAttribute(juce::XmlElement& element) const override;
    float limitAndNormalise(bool& value) const override { return value ? 1.0f : 0.0f; }
};

/// `T` is `int` or an enumeration. A default outside the range stays as it is.
template <class T>
class IntTypeParam final : public TypeParam<T> {
public:
    IntTypeParam(const juce::String& name, T& variable, int minimum, int maximum, ParamOptions options = {})
        : TypeParam<T>(name, variable, options), minimum_(minimum), maximum_(maximum) {}

    float getValue() override { return minimum_ == maximum_ ? 0.0f : limitAndNormalise(this->variable_); }

    bool setValue(float normalised) override {
        const float fraction = normalised >= 0.0f ? std::min(normalised, 1.0f) : 0.0f;
        const double nearest = std::nearbyint(static_cast<float>(minimum_) + span() * fraction);
        return this->assign(static_cast<T>(static_cast<int>(std::clamp(nearest, getMin(), getMax()))));
    }

    double getMin() const override { return minimum_; }
    double getMax() const override { return maximum_; }

private:
    float span() const { return static_cast<float>(std::int64_t{maximum_} - minimum_); }

    T readAttribute(const juce::XmlElement& element) const override {
        // Limited before the cast, since an enumeration cannot hold every int.
        const int value = zelvo::intAttribute(element, this->getXmlName(), static_cast<int>(this->default_));
        return static_cast<T>(std::clamp(value, minimum_, maximum_));
    }

    void writeAttribute(juce::XmlElement& element) const override {
        element.setAttribute(this->getXmlName(), static_cast<int>(this->variable_));
    }

    float limitAndNormalise(T& value) const override {
        const int limited = std::clamp(static_cast<int>(value), minimum_, maximum_);
        value = static_cast<T>(limited);
        return minimum_ == maximum_ ? 0.0f : static_cast<float>(std::int64_t{limited} - minimum_) / span();
    }

    int minimum_;
    int maximum_;
};

/// Creation clamps the variable into the range first. A value that is not a number never reaches it.
template <class T, class Map>
class FloatTypeParam final : public TypeParam<T>, public Map {
public:
    FloatTypeParam(const juce::String& name, T& variable, T minimum, T maximum, ParamOptions options = {});

    float getValue() override { return this->getNormalised(this->variable_); }
    /// Changes of 1e-6 and less are written but not reported.
    bool setValue(float normalised) override;

    double getMin() const override { return this->getMappedMin(); }
    double getMax() const override { return this->getMappedMax(); }

    /// Move a plain bound, and the value with it if need be. A bound beyond the default is ignored.
    void setMin(T minimum, bool notify);
    void setMax(T maximum, bool notify);

private:
    T readAttribute(const juce::XmlElement& element) const override;
    void writeAttribute(juce::XmlElement& element) const override;
    float limitAndNormalise(T& value) const override { return this->getNormalised(value); }
};

using IntParam = IntTypeParam<int>;
using FloatParam = FloatTypeParam<float, IdentityMap<float>>;
using LogFloatParam = FloatTypeParam<float, LogMap<float, 20>>;

extern template class FloatTypeParam<float, IdentityMap<float>>;
extern template class FloatTypeParam<float, LogMap<float, 20>>;

/// Text has no normalised form: it reads as 0, and setting one only counts as a change.
class StringParam final : public TypeParam<juce::String> {
public:
    StringParam(const juce::String& name, juce::String& variable, ParamOptions options = {})
        : TypeParam(name, variable, options) {}

    float getValue() override { return 0.0f; }
    bool setValue(float) override { return true; }

    /// Sets the text and runs the group's hooks if it differs.
    void setValueFromUi(const juce::String& text, juce::UndoManager* undoManager = nullptr,
                        bool joinCurrentTransaction = false, ChangeSource source = ChangeSource::ui);

private:
    juce::String readAttribute(const juce::XmlElement& element) const override;
    void writeAttribute(juce::XmlElement& element) const override;
    float limitAndNormalise(juce::String&) const override { return 0.0f; }
};

} // namespace PluginParameters
