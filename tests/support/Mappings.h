/// Serialises meta-parameter mappings with the generated message classes. Needs zelvo_proto_full.
#pragma once

#include "protos/tivel.pb.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::test {

struct Mapping {
    std::int32_t metaId;
    std::uint32_t moduleId;
    std::int32_t parameterId;
    std::vector<std::pair<float, float>> points;
};

inline std::string encodeMappings(const std::vector<Mapping>& mappings) {
    tivel::MapperConf message;
    for (const Mapping& mapping : mappings) {
        auto* encoded = message.add_mappings();
        encoded->set_proxy_parameter_id(mapping.metaId);
        encoded->set_module_instance_id(mapping.moduleId);
        encoded->set_module_parameter_id(mapping.parameterId);
        for (const auto& [x, y] : mapping.points) {
            auto* point = encoded->add_proxy_to_module();
            point->set_proxy_value(x);
            point->set_module_value(y);
        }
    }
    return message.SerializeAsString();
}

} // namespace zelvo::test
