/// A processor's whole module state as protobuf bytes: the `state` message of the module's schema.
/// This is for tools; the engine itself saves and loads the parameter tree's XML.
#pragma once

#include <memory>
#include <string>

namespace google::protobuf {
class Message;
}

namespace zdsp {

class Presetable {
public:
    virtual std::string getPackageName() const = 0;
    /// False, with nothing changed, when the bytes do not decode. Absent fields become zero.
    virtual bool applyState(const std::string& bytes) = 0;
    virtual std::string encodeState() const = 0;
    /// Null when the bytes do not parse. The processor is not touched.
    virtual std::unique_ptr<google::protobuf::Message> parseStateMessage(const std::string& bytes) const = 0;

protected:
    ~Presetable() = default;
};

} // namespace zdsp
