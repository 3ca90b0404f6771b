/// Lets observers outside the chain watch the signals inside a module. Registering may happen on any thread;
/// the probes arrive on the audio thread, which drops them rather than wait for a registration.
#pragma once

#include "zdsp/core/probe.h"

class ProbeListener {
public:
    virtual ~ProbeListener() = default;

    /// Must be quick, must not throw, and must not change the registrations. `buffer` dies with the call.
    virtual void onProbe(int probeId, const zdsp_probe_buffer* buffer) = 0;
};

namespace zdsp {

/// Listeners are not owned. A pair of listener and id is held once, however often it is added.
class Probeable {
public:
    virtual void addProbe(ProbeListener* listener, int probeId) = 0;
    virtual void removeProbe(ProbeListener* listener, int probeId) = 0;
    virtual void removeProbes(ProbeListener* listener) = 0;

protected:
    ~Probeable() = default;
};

} // namespace zdsp
