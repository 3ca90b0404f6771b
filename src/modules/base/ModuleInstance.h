/// Owns one zdsp module: allocates its block, builds the module in it, and closes and frees it again.
#pragma once

#include "zdsp/core/module.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace zdsp {

/// A module's size query and its init.
struct ModuleFactory {
    template <class MemorySize, class Init>
    ModuleFactory(MemorySize sizeFunction, Init initFunction)
        : memorySize(sizeFunction), init(initFunction) {}

    /// For the functions that take static parameters. `blob` must last until the module is built.
    template <class MemorySize, class Init>
    ModuleFactory(MemorySize sizeFunction, Init initFunction, zdsp_static_parameters_common common,
                  const void* blob = nullptr, std::uint32_t length = 0)
        : memorySize([=] { return sizeFunction(&common, blob, length); }),
          init([=](void* memory) { return initFunction(memory, &common, blob, length); }) {}

    std::function<std::uint32_t()> memorySize;
    std::function<zdsp_status(void* memory)> init;
};

class ModuleInstance {
public:
    /// Throws `std::bad_alloc` without memory, and `std::runtime_error` when the init fails.
    explicit ModuleInstance(const ModuleFactory& factory);
    ~ModuleInstance();
    ModuleInstance(const ModuleInstance&) = delete;
    ModuleInstance& operator=(const ModuleInstance&) = delete;

    zdsp_module* get() const { return as_module(memory_.get()); }
    const zdsp_module_ops& ops() const { return *get()->ops; }

private:
    std::unique_ptr<void, void (*)(void*)> memory_;
};

} // namespace zdsp
