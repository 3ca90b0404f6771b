/// What a host's handle points at. Validation reads it without a lock.
#pragma once

#include "config/Configuration.h"
#include "zelvo/zelvo.h"

#include <cstdint>
#include <memory>

struct ZelvoObj {
    explicit ZelvoObj(std::unique_ptr<Configuration> configuration);
    ~ZelvoObj();
    ZelvoObj(const ZelvoObj&) = delete;
    ZelvoObj& operator=(const ZelvoObj&) = delete;

    std::unique_ptr<Configuration> instance;

    /// Follows from the record's address, so neither a copy nor other memory passes for a handle.
    /// Volatile, or the compiler would drop the destructor's clearing of it.
    volatile std::uint32_t checkWord;

    /// Keeps preparing and processing apart. It is taken before the engine lock, and never by a control.
    juce::CriticalSection lock;
};

/// The handle's instance; null unless the handle is genuine.
Configuration* validateHandle(const ZelvoObj* handle);
