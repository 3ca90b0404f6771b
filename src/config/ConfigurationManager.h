/// The process-wide holder of the configuration document: loads and checks it, and builds its configurations.
/// It has no lock: one thread at a time loads or queries.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class Configuration;

class ConfigurationManager {
public:
    static constexpr const char* kDefaultFile = "/system/vendor/etc/zelvomobile.config";

    static ConfigurationManager& getInstance();

    bool isLoaded() const { return loaded_; }

    /// Replaces the document; a null path means the default file. False when it is missing or cannot be
    /// deciphered; an incompatible version throws. A failed integrity test loads with no configurations.
    bool loadConfigurationFile(const char* path);
    bool loadFromStream(juce::InputStream* stream);

    /// The same for a document that is deciphered already.
    void loadDocument(std::unique_ptr<juce::XmlElement> document);

    /// Returns to the state before the first load. Configurations built earlier are not affected.
    void unload();
    void clearConfigurations() { configurations_.clear(); }

    // The queries load the default file when nothing is loaded.

    int getNumberOfConfigurations();

    /// The first configuration of exactly that name; -1 for none, or for a null name.
    int getConfigIndexFromName(const char* name);

    /// Throws std::out_of_range for a bad index, and whatever `Configuration::readFromXml` throws.
    std::unique_ptr<Configuration> createConfiguration(int index);

private:
    ConfigurationManager() = default;

    void loadDefaultUnlessLoaded();
    void dropDocument();
    void ParseConfigurationData();
    [[noreturn]] static void handleIncompatibleVersion(const juce::String& versionText);

    std::unique_ptr<juce::XmlElement> document_;
    bool loaded_ = false;
    /// Where "external" files are looked for.
    juce::File folder_;
    /// Children of the document, in its order, which is the order of the host's indexes.
    std::vector<const juce::XmlElement*> configurations_;
};
