/// A chain's mapping runtime: owns the mapper's memory and hands each mapped value to the processors
/// that carry its module id. The chain's engine lock guards it.
#pragma once

#include "engine/mapping/TivelMapper.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ZelvoPluginProcessor;

class MetaParameterMapper {
public:
    using Processors = std::vector<std::unique_ptr<ZelvoPluginProcessor>>;

    static constexpr int kMaxMappings = 50;

    /// `processors` is the chain's own list, which outlives the mapper and may change between calls.
    explicit MetaParameterMapper(const Processors& processors);
    ~MetaParameterMapper();
    MetaParameterMapper(const MetaParameterMapper&) = delete;
    MetaParameterMapper& operator=(const MetaParameterMapper&) = delete;

    /// Replaces the mappings with a serialised `MapperConf`. Throws `std::runtime_error` at the first one
    /// refused, keeping those before it.
    void load(const std::string& bytes);

    /// Evaluates a meta parameter. False for a value outside [-1, 1], without any mapping loaded, or when
    /// a processor refuses its value; the others still receive theirs.
    bool set(int id, float value);

private:
    static int applyMappedValue(void* context, std::uint32_t moduleId, std::int32_t parameterId, float value);

    const Processors& processors_;
    std::vector<std::byte> storage_;
    tivel_mapper* mapper_ = nullptr;
};
