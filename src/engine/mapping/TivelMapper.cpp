/*
 * Decodes serialised mappings into a fixed array and evaluates them as piecewise-linear curves.
 * The mapper and its records share one block of caller memory, laid out by `carveMapper`. Loading
 * feeds each decoded mapping through `appendMapping`, which admits only what `isValid` accepts, so
 * evaluation can interpolate without checking the curve again. Init comes first, then a load, then
 * any number of sets, each reaching the callback directly.
 */
#include "engine/mapping/TivelMapper.h"

#include "protos/tivel.nanopb.h"
#include "zdsp/core/blob.h"
#include "zdsp/core/memory_carver.h"

#include <pb_decode.h>

#include <algorithm>
#include <cmath>
#include <span>

using tivel_mapping = tivel_ParameterMapping;

struct tivel_mapper {
    tivel_set_fn callback;
    void* context;
    int capacity;
    int count;
    tivel_mapping* records;
};

namespace {

using Point = tivel_ValueMapping;

// Serves both to measure and to place, so the size reported and the layout used come from the same
// sequence of takes and stay in step.
tivel_mapper* carveMapper(zdsp::memory_carver& carver, int capacity) {
    auto* mapper = carver.take<tivel_mapper>();
    auto* records = carver.take<tivel_mapping>(std::max(capacity, 0));
    // Measuring has no memory to write to. When placing, the members not named here become null or
    // 0, so `count` starts at 0 and no record is read before a load has filled it.
    if (carver.placing())
        *mapper = {.capacity = capacity, .records = records};
    return mapper;
}

/// False for NaN.
bool isMetaValue(float value) {
    return value >= -1.0f && value <= 1.0f;
}

std::span<const Point> curveOf(const tivel_mapping& mapping) {
    return {mapping.proxy_to_module, mapping.proxy_to_module_count};
}

// An empty curve passes. Equal neighbours count as out of order, so points at -1, 0 and 0 are
// refused, which keeps the division in `interpolate` from meeting a zero width.
bool isValid(const tivel_mapping& mapping) {
    const auto curve = curveOf(mapping);
    const auto isUsable = [](const Point& point) {
        return isMetaValue(point.proxy_value) && std::isfinite(point.module_value);
    };
    const auto isOutOfOrder = [](const Point& left, const Point& right) {
        return left.proxy_value >= right.proxy_value;
    };
    return mapping.proxy_parameter_id >= 0 && mapping.module_parameter_id >= 0 &&
           std::all_of(curve.begin(), curve.end(), isUsable) &&
           std::adjacent_find(curve.begin(), curve.end(), isOutOfOrder) == curve.end();
}

/// Called by the decoder for each element of `MapperConf.mappings`.
bool appendMapping(pb_istream_t* stream, const pb_field_t* /*field*/, void** context) {
    auto& mapper = *static_cast<tivel_mapper*>(*context);
    tivel_mapping mapping{};
    // Returning false makes nanopb stop decoding. With a capacity of 50, the 51st mapping ends the
    // load here, and `count` still covers just the records accepted before it.
    if (!pb_decode(stream, tivel_ParameterMapping_fields, &mapping) || mapper.count == mapper.capacity ||
        !isValid(mapping))
        return false;
    mapper.records[mapper.count++] = mapping;
    return true;
}

/// Linear between the points, constant beyond them.
float interpolate(std::span<const Point> curve, float x) {
    if (curve.empty())
        return 0.0f;
    if (x <= curve.front().proxy_value)
        return curve.front().module_value;
    if (x >= curve.back().proxy_value)
        return curve.back().module_value;
    // The returns above leave x strictly between the first and last points, so `right` exists and
    // has a predecessor. For points (-1, 0), (0, 10) and (1, 40), an x of 0.5 lies between the
    // last two: the slope is 30 and the result 10 + 0.5 * 30 = 25.
    const auto right =
        std::find_if(curve.begin(), curve.end(), [x](const Point& point) { return point.proxy_value >= x; });
    const auto left = std::prev(right);
    const float slope = (right->module_value - left->module_value) / (right->proxy_value - left->proxy_value);
    return left->module_value + (x - left->proxy_value) * slope;
}

} // namespace

std::size_t tivel_mapper_size(int capacity) {
    return zdsp::measure(carveMapper, capacity);
}

tivel_status tivel_mapper_init(tivel_mapper** handle, int capacity, void* memory, tivel_set_fn callback,
                               void* context) {
    if (handle == nullptr || memory == nullptr || capacity < 1)
        return TIVEL_ERR_ARGUMENT;
    zdsp::memory_carver carver(memory);
    tivel_mapper* mapper = carveMapper(carver, capacity);
    mapper->callback = callback;
    mapper->context = context;
    *handle = mapper;
    return TIVEL_OK;
}

tivel_status tivel_mapper_load(tivel_mapper* mapper, const void* bytes, std::size_t length) {
    if (mapper == nullptr || bytes == nullptr)
        return TIVEL_ERR_ARGUMENT;
    // Emptied before decoding, so a load that fails midway never mixes old mappings with new ones.
    // A null argument returns earlier and keeps the old ones.
    mapper->count = 0;
    tivel_MapperConf message{.mappings = {.funcs = {.decode = appendMapping}, .arg = mapper}};
    const zdsp::blob_view blob(static_cast<const std::uint8_t*>(bytes), length);
    return zdsp::decode_fields(blob, tivel_MapperConf_fields, &message) ? TIVEL_OK : TIVEL_ERR_DECODE;
}

tivel_status tivel_mapper_set(const tivel_mapper* mapper, std::int32_t id, float value) {
    if (mapper == nullptr || id < 0 || !isMetaValue(value))
        return TIVEL_ERR_ARGUMENT;
    if (mapper->callback == nullptr)
        return TIVEL_ERR_CALLBACK;
    if (mapper->count == 0)
        return TIVEL_ERR_NO_MAPPINGS;

    // A later success does not overwrite a failure. An id that no loaded mapping uses calls
    // nothing and gives `TIVEL_OK`.
    tivel_status status = TIVEL_OK;
    for (const tivel_mapping& mapping : std::span(mapper->records, static_cast<std::size_t>(mapper->count))) {
        if (mapping.proxy_parameter_id != id)
            continue;
        const float mapped = interpolate(curveOf(mapping), value);
        if (mapper->callback(mapper->context, mapping.module_instance_id, mapping.module_parameter_id,
                             mapped) != 0)
            status = TIVEL_ERR_CALLBACK;
    }
    return status;
}

// Frees nothing, since the memory belongs to the caller.
void tivel_mapper_release(tivel_mapper** handle) {
    if (handle != nullptr)
        *handle = nullptr;
}
