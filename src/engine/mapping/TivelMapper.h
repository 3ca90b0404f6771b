/// The mapping runtime: piecewise-linear curves from meta parameters, each in [-1, 1], to module
/// parameters. Plain functions over caller-provided memory that neither allocate nor lock.
#pragma once

#include <cstddef>
#include <cstdint>

enum tivel_status : int {
    TIVEL_OK = 0,
    /// A null pointer, a capacity below 1, a negative id, or a value that is not in [-1, 1].
    TIVEL_ERR_ARGUMENT = 1,
    /// The bytes are malformed, or a mapping breaks a rule or finds no room.
    TIVEL_ERR_DECODE = 2,
    /// There is no callback, or it reported a failure.
    TIVEL_ERR_CALLBACK = 3,
    TIVEL_ERR_NO_MAPPINGS = 5,
};

/// Receives one mapped value and returns 0 for success.
using tivel_set_fn = int (*)(void* context, std::uint32_t moduleId, std::int32_t parameterId, float value);

struct tivel_mapper;

/// The bytes that a mapper with room for `capacity` mappings needs.
std::size_t tivel_mapper_size(int capacity);

/// Sets up an empty mapper in `memory`, which stays the caller's.
tivel_status tivel_mapper_init(tivel_mapper** handle, int capacity, void* memory, tivel_set_fn callback,
                               void* context);

/// Replaces all mappings with those of a serialised `MapperConf`. A mapping needs ids of at least 0 and
/// at most ten points, with x rising strictly within [-1, 1] and finite y. The first one refused ends the
/// load; those before it stay.
tivel_status tivel_mapper_load(tivel_mapper* mapper, const void* bytes, std::size_t length);

/// Evaluates every mapping of a meta parameter in load order, even after a callback has failed.
tivel_status tivel_mapper_set(const tivel_mapper* mapper, std::int32_t id, float value);

/// Sets the handle to null.
void tivel_mapper_release(tivel_mapper** handle);
