/// The exported functions that load the document, describe its configurations and make instances of them.

#include "api/ConfigurationDescription.h"
#include "api/ExportFrame.h"
#include "config/ConfigurationManager.h"
#include "support/Log.h"

#include <map>

using namespace zelvo;

namespace {

ConfigurationManager& manager() {
    return ConfigurationManager::getInstance();
}

/// Hosts keep these pointers, so a description stays until the library is unloaded.
const ZelvoConfigurationInfo* describe(unsigned int index) {
    // Map nodes keep their address as entries are added, so a record handed out earlier stays
    // where it was.
    static std::map<unsigned int, ConfigurationDescription> cache;
    auto found = cache.find(index);
    if (found == cache.end()) {
        logMessage(kLogWarning, "No cached entry found for index %u, creating a temporary for decoding info.",
                   index);
        // `try_emplace` builds the description inside the map, since it cannot be copied. It holds
        // its own texts and numbers, so nothing in it refers to the configuration created here. If
        // building throws, no entry is added and the next call tries again.
        found = cache.try_emplace(index, *manager().createConfiguration(static_cast<int>(index))).first;
    }
    return &found->second.info();
}

} // namespace

ZelvoErrorCode Zelvo_initialize(const char* configurationPath) {
    const auto report = [](const char* reason) {
        AbnormalCondition{reason != nullptr ? "Zelvo_initialize" : "Zelvo_Initialize"}(reason);
    };
    return guarded(ZELVO_ERROR_FAILED, report, [&] {
        // With a document already loaded, `&&` skips the load: the path is not read and the call
        // returns `ZELVO_ERROR_FAILED`, as for a failed load.
        const bool loadedNow = !manager().isLoaded() && manager().loadConfigurationFile(configurationPath);
        return loadedNow ? ZELVO_OK : ZELVO_ERROR_FAILED;
    });
}

int Zelvo_getNumberOfConfigurations(void) {
    return guarded(0, AbnormalCondition{__func__}, [] { return manager().getNumberOfConfigurations(); });
}

const ZelvoConfigurationInfo* Zelvo_enumConfigurations(unsigned int configurationIndex) {
    // The type is spelled out because `nullptr` alone would deduce `std::nullptr_t`.
    return guarded<const ZelvoConfigurationInfo*>(nullptr, AbnormalCondition{__func__},
                                                  [&] { return describe(configurationIndex); });
}

int Zelvo_getConfigIndexFromName(const char* name) {
    return guarded(-1, AbnormalCondition{__func__}, [&] { return manager().getConfigIndexFromName(name); });
}

ZelvoErrorCode Zelvo_create(ZelvoObj** handleOut, int configurationIndex) {
    if (handleOut == nullptr)
        return ZELVO_ERROR_PARAMETER;
    const auto report = [](const char* reason) {
        if (reason != nullptr)
            logMessage(kLogError, "Zelvo_create: No configuration found: %s", reason);
        else
            logMessage(kLogError, "Zelvo_create: No configuration found");
    };
    return guarded(ZELVO_ERROR_NOT_AVAILABLE, report, [&] {
        // The `unique_ptr` owns the new object until `release()`, so an exception before that, for
        // instance while the log text is built, destroys it and leaves `*handleOut` unchanged.
        // Afterwards the host owns it.
        auto handle = std::make_unique<ZelvoObj>(manager().createConfiguration(configurationIndex));
        logMessage(kLogInfo, "Zelvo_create: ZelvoObj (%" PRIXPTR ") created with conf: '%s'",
                   addressOf(handle.get()), handle->instance->getName().toRawUTF8());
        *handleOut = handle.release();
        return ZELVO_OK;
    });
}
