/*
 * Builds a module in a heap block of the size that its factory asks for, and shuts it down before
 * the block is freed.
 */
#include "modules/base/ModuleInstance.h"

#include <new>
#include <stdexcept>

namespace zdsp {

ModuleInstance::ModuleInstance(const ModuleFactory& factory)
    : memory_(std::malloc(factory.memorySize()), std::free) {
    if (memory_ == nullptr)
        throw std::bad_alloc();
    // After a throw here the destructor does not run, so close is not called; memory_ still frees
    // the block.
    if (factory.init(memory_.get()) != ZDSP_OK)
        throw std::runtime_error("failed to initialise the module");
}

ModuleInstance::~ModuleInstance() {
    // The probe callback is detached first, so that close cannot call it.
    ops().set_probe_callback(get(), nullptr, nullptr);
    ops().close(get());
}

} // namespace zdsp
