/*
 * Bridges the mapper's plain C functions to a chain's processors. The constructor sets the mapper
 * up inside `storage_` and registers a static callback with this object as its context. Each `set`
 * then calls back into `applyMappedValue` once for every mapping of that id, before it returns.
 */
#include "engine/mapping/MetaParameterMapper.h"

#include "framework/ModuleParameter.h"
#include "framework/ZelvoPluginProcessor.h"

#include <stdexcept>

MetaParameterMapper::MetaParameterMapper(const Processors& processors)
    : processors_(processors), storage_(tivel_mapper_size(kMaxMappings)) {
    // The mapper keeps this object's address and lives in the storage's buffer, so neither may
    // move or be resized while it is in use.
    if (tivel_mapper_init(&mapper_, kMaxMappings, storage_.data(), applyMappedValue, this) != TIVEL_OK)
        throw std::runtime_error("Failed to create tivel mapper!");
}

MetaParameterMapper::~MetaParameterMapper() {
    tivel_mapper_release(&mapper_);
}

void MetaParameterMapper::load(const std::string& bytes) {
    if (tivel_mapper_load(mapper_, bytes.data(), bytes.size()) != TIVEL_OK)
        throw std::runtime_error("Failed to load tivel mapper! Max number of mappings exceeded?");
}

bool MetaParameterMapper::set(int id, float value) {
    return tivel_mapper_set(mapper_, id, value) == TIVEL_OK;
}

int MetaParameterMapper::applyMappedValue(void* context, std::uint32_t moduleId, std::int32_t parameterId,
                                          float value) {
    // Only the id counts: each processor scales the value to its own parameter's range.
    const ModuleParameter record{.id = parameterId};
    // Remembers a refusal without leaving the loop. An id that no processor carries gives 0, which
    // counts as success.
    bool refused = false;
    for (const auto& processor : static_cast<MetaParameterMapper*>(context)->processors_)
        if (static_cast<std::uint32_t>(processor->getModuleId()) == moduleId)
            refused |= !processor->applyModuleParameter(record, value);
    return refused ? 1 : 0;
}
