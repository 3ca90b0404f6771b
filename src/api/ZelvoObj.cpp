#include "api/ZelvoObj.h"

namespace {

/// Odd, so that no aligned address gives a check word of 0.
constexpr std::uint32_t kCheckConstant = 0x5a454c57;

std::uint32_t checkWordAt(const ZelvoObj* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address)) ^ kCheckConstant;
}

} // namespace

ZelvoObj::ZelvoObj(std::unique_ptr<Configuration> configuration)
    : instance(std::move(configuration)), checkWord(checkWordAt(this)) {}

ZelvoObj::~ZelvoObj() {
    checkWord = 0;
}

Configuration* validateHandle(const ZelvoObj* handle) {
    return handle != nullptr && handle->checkWord == checkWordAt(handle) ? handle->instance.get() : nullptr;
}
