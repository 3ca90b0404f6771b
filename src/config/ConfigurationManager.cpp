#include "config/ConfigurationManager.h"

#include "config/Configuration.h"
#include "config/document/EncipheredXml.h"
#include "config/document/ExportVersion.h"
#include "config/document/KeyMaterial.h"
#include "support/Log.h"
#include "support/RegularFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <stdexcept>

namespace {

/// Shows that a tool with our tag wrote the document. The value does not cover the content.
bool hasValidIntegrityValue(const juce::XmlElement& root) {
    const juce::String text =
        zelvo::kIntegrityTag + root.getStringAttribute("checksum") + root.getStringAttribute("exportTime");
    return juce::MD5(text.toUTF8()).toHexString() == root.getStringAttribute("validationHash");
}

void logOrigin(const juce::XmlElement& root, const juce::String& versionText) {
    const ExportVersion runtime = getRuntimeVersion();
    logMessage(kLogInfo,
               "ParseConfigurationData: Configuration created by \n"
               "'    Project             : %s' \n"
               "'    At                  : %s' \n"
               "'    With API version    : %s' \n"
               "'    With runtime version: %s' \n"
               "==== Library Info:             \n"
               "'    API version         : %s' \n"
               "'    Runtime version     : %s' \n"
               "'    Revision            : %s' \n",
               root.getStringAttribute("documentTitle").toRawUTF8(),
               root.getStringAttribute("exportTime").toRawUTF8(),
               root.getStringAttribute("api_version").toRawUTF8(), versionText.toRawUTF8(), kApiVersion,
               versionToText(runtime).toRawUTF8(), runtime.revision.toRawUTF8());
}

} // namespace

ConfigurationManager& ConfigurationManager::getInstance() {
    static ConfigurationManager instance;
    return instance;
}

bool ConfigurationManager::loadConfigurationFile(const char* path) {
    if (path == nullptr) {
        path = kDefaultFile;
        logMessage(kLogInfo, "ConfigurationManager: Using default configuration file '%s'", path);
    } else {
        logMessage(kLogInfo, "ConfigurationManager: Using custom configuration file '%s'", path);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path));
    const auto content = zelvo::readRegularFile(file.getFullPathName().toStdString());
    if (!content) {
        logMessage(kLogError, "ConfigurationManager: '%s' does no exists as a file!", path);
        return false;
    }
    folder_ = file.getParentDirectory();
    juce::MemoryInputStream stream(content->data(), content->size(), false);
    return loadFromStream(&stream);
}

bool ConfigurationManager::loadFromStream(juce::InputStream* stream) {
    dropDocument();
    if (stream == nullptr)
        return false;
    auto document = readEncipheredXml(stream);
    if (!document) {
        logMessage(kLogError, "ConfigurationManager: read failed");
        return false;
    }
    loadDocument(std::move(document));
    return true;
}

void ConfigurationManager::loadDocument(std::unique_ptr<juce::XmlElement> document) {
    dropDocument();
    document_ = std::move(document);
    ParseConfigurationData();
    loaded_ = true;
}

void ConfigurationManager::unload() {
    dropDocument();
    folder_ = juce::File();
    loaded_ = false;
}

int ConfigurationManager::getNumberOfConfigurations() {
    loadDefaultUnlessLoaded();
    return static_cast<int>(configurations_.size());
}

int ConfigurationManager::getConfigIndexFromName(const char* name) {
    loadDefaultUnlessLoaded();
    if (name == nullptr)
        return -1;
    for (size_t index = 0; index < configurations_.size(); ++index)
        if (configurations_[index]->getStringAttribute("name").toStdString() == name)
            return static_cast<int>(index);
    return -1;
}

std::unique_ptr<Configuration> ConfigurationManager::createConfiguration(int index) {
    if (!juce::isPositiveAndBelow(index, getNumberOfConfigurations()))
        throw std::out_of_range("bad configuration index: " + std::to_string(index));
    auto configuration = std::make_unique<Configuration>();
    configuration->readFromXml(*configurations_[static_cast<size_t>(index)], folder_, false);
    return configuration;
}

void ConfigurationManager::loadDefaultUnlessLoaded() {
    if (!loaded_)
        loadConfigurationFile(nullptr);
}

void ConfigurationManager::dropDocument() {
    clearConfigurations();
    document_.reset();
}

void ConfigurationManager::ParseConfigurationData() {
    const auto* versionElement = document_->getChildByName(ExportVersion::kTag);
    if (versionElement == nullptr)
        handleIncompatibleVersion("pre 2.0 (legacy)");
    const auto version = ExportVersion::fromXml(*versionElement);
    if (!isCompatible(version))
        handleIncompatibleVersion(versionToText(version));

    if (!hasValidIntegrityValue(*document_)) {
        logMessage(kLogError, "ERROR CODE: 0x02351207 - Contact Zelvo officials");
        return;
    }
    for (const auto* element : document_->getChildWithTagNameIterator(Configuration::kTag))
        configurations_.push_back(element);
    logOrigin(*document_, versionToText(version));
}

void ConfigurationManager::handleIncompatibleVersion(const juce::String& versionText) {
    logMessage(kLogError, "handleIncompatibleVersion: Cannot use incompatible config/runtime (%s and %s)",
               versionText.toRawUTF8(), versionToText(getRuntimeVersion()).toRawUTF8());
    throw std::runtime_error("handleIncompatibleVersion: Cannot use incompatible versions of config/runtime");
}
