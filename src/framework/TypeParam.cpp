#include "framework/TypeParam.h"

#include "framework/UndoActions.h"

namespace PluginParameters {
namespace {

constexpr float kSmallestReportedChange = 1e-6f;

template <class T>
T& clampInPlace(T& variable, T minimum, T maximum) {
    variable = std::max(minimum, std::min(variable, maximum));
    return variable;
}

} // namespace

bool BoolParam::readAttribute(const juce::XmlElement& element) const {
    return element.getBoolAttribute(getXmlName(), default_);
}

void BoolParam::writeAttribute(juce::XmlElement& element) const {
    element.setAttribute(getXmlName(), variable_ ? "true" : "false");
}

template <class T, class Map>
FloatTypeParam<T, Map>::FloatTypeParam(const juce::String& name, T& variable, T minimum, T maximum,
                                       ParamOptions options)
    : TypeParam<T>(name, clampInPlace(variable, minimum, maximum), options) {
    this->updateMappedMin(minimum);
    this->updateMappedMax(maximum);
}

template <class T, class Map>
bool FloatTypeParam<T, Map>::setValue(float normalised) {
    const T value = this->fromNormalised(normalised);
    if (std::isnan(value))
        return false;
    return std::abs(std::exchange(this->variable_, value) - value) > kSmallestReportedChange;
}

template <class T, class Map>
void FloatTypeParam<T, Map>::setMin(T minimum, bool notify) {
    if (!(minimum <= this->default_))
        return;
    this->updateMappedMin(minimum);
    if (this->assign(std::max(this->variable_, minimum)) && notify)
        this->notifyOwner(false, ChangeSource::internal);
    this->staged_ = std::max(this->staged_, minimum);
}

template <class T, class Map>
void FloatTypeParam<T, Map>::setMax(T maximum, bool notify) {
    if (!(maximum >= this->default_))
        return;
    this->updateMappedMax(maximum);
    if (this->assign(std::min(this->variable_, maximum)) && notify)
        this->notifyOwner(false, ChangeSource::internal);
    this->staged_ = std::min(this->staged_, maximum);
}

template <class T, class Map>
T FloatTypeParam<T, Map>::readAttribute(const juce::XmlElement& element) const {
    const auto value = static_cast<T>(element.getDoubleAttribute(this->getXmlName(), this->default_));
    return std::isnan(value) ? this->default_ : value;
}

template <class T, class Map>
void FloatTypeParam<T, Map>::writeAttribute(juce::XmlElement& element) const {
    element.setAttribute(this->getXmlName(), static_cast<double>(this->variable_));
}

template class FloatTypeParam<float, IdentityMap<float>>;
template class FloatTypeParam<float, LogMap<float, 20>>;

void StringParam::setValueFromUi(const juce::String& text, juce::UndoManager* undoManager,
                                 bool joinCurrentTransaction, ChangeSource source) {
    if (variable_ == text)
        return;
    if (undoManager == nullptr) {
        variable_ = text;
        Param::setValueFromUi(0.0f, nullptr, false, source);
        return;
    }
    if (!joinCurrentTransaction)
        beginUndoTransaction(*undoManager);
    undoManager->perform(new UpdateStringParamAction(*this, text, source));
}

juce::String StringParam::readAttribute(const juce::XmlElement& element) const {
    return element.getStringAttribute(getXmlName(), default_);
}

void StringParam::writeAttribute(juce::XmlElement& element) const {
    element.setAttribute(getXmlName(), variable_);
}

} // namespace PluginParameters
