/// Serialises meta-parameter mappings with the generated message classes. Needs zelvo_proto_full.
#pragma once

#include "protos/tivel.pb.h"
#include "support/Base64.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::test {

// One mapping before encoding: a meta-parameter, the module instance and parameter it is mapped
// to, and the curve between them.
struct Mapping {
    std::int32_t metaId;
    std::uint32_t moduleId;
    std::int32_t parameterId;
    // Each pair is a proxy value and the module value it maps to. Pairs are written in the order
    // given, neither sorted nor stripped of duplicates.
    std::vector<std::pair<float, float>> points;
};

inline std::string encodeMappings(const std::vector<Mapping>& mappings) {
    tivel::MapperConf message;
    for (const Mapping& mapping : mappings) {
        // The message owns the entry that this returns, so nothing here frees it.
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
    // These are binary bytes, possibly with zeros and quotes among them, which is why mappingsXml
    // turns them into Base64 before placing them in an attribute.
    return message.SerializeAsString();
}

/// The element of a configuration that holds these mappings.
inline std::string mappingsXml(const std::vector<Mapping>& mappings) {
    const std::string bytes = encodeMappings(mappings);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return "<MetaParameterSettings mappings='" + base64Encode(data, static_cast<unsigned>(bytes.size())) +
           "'/>";
}

} // namespace zelvo::test
