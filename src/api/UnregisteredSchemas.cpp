/// Keeps the shared library's schemas out of the protobuf runtime's process-wide tables.
///
/// Generated code enters its descriptors and extensions there at load time, and nothing can take them out.
/// The runtime outlives this library, so the entries would dangle after an unload and abort the next load; a
/// host with a "compressor.proto" of its own would be aborted at the first. The linker prefers these two
/// empty definitions to the runtime's, and the version script hides them from the rest of the process.
///
/// Parsing and serialising need no registration. Reflection registers on first use, so no exported function
/// may lead to it; it is for tools and tests, which link the static libraries and register as usual.

#include <google/protobuf/extension_set.h>
#include <google/protobuf/generated_message_reflection.h>

namespace google::protobuf::internal {

AddDescriptorsRunner::AddDescriptorsRunner(const DescriptorTable*) {}

void ExtensionSet::RegisterMessageExtension(const MessageLite*, int, FieldType, bool, bool,
                                            const MessageLite*, LazyEagerVerifyFnType) {}

} // namespace google::protobuf::internal
