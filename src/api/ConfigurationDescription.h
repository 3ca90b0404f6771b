/// A `ZelvoConfigurationInfo` together with the texts and arrays that it points at.
#pragma once

#include "zelvo/zelvo.h"

#include <list>
#include <string>
#include <vector>

class Configuration;

namespace zelvo {

class ConfigurationDescription {
public:
    /// Throws `std::domain_error` for a channel count or sample rate below 1.
    explicit ConfigurationDescription(const Configuration& configuration);
    ConfigurationDescription(const ConfigurationDescription&) = delete;
    ConfigurationDescription& operator=(const ConfigurationDescription&) = delete;

    const ZelvoConfigurationInfo& info() const { return info_; }

private:
    std::list<std::string> texts_;
    std::vector<int> inputChannelCounts_;
    std::vector<int> sampleRates_;
    std::vector<char*> processorNames_;
    std::vector<char*> presetNames_;
    ZelvoConfigurationInfo info_{};
};

} // namespace zelvo
