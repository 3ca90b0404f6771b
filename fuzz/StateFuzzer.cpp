/// The state blob that a host hands back to a running instance.

#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"

using namespace zelvo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const Host host = [] {
        Host started(readSeedDocument("VolumeCtrl"));
        started.start();
        return started;
    }();
    require(Zelvo_loadPreset(host.handle(), 1) == ZELVO_OK, "a seed has two presets");
    static const std::string before = host.state();

    if (Zelvo_setStateInformation(host.handle(), data, static_cast<int>(size)) != ZELVO_OK)
        require(host.state() == before, "a refused state changes nothing");
    return 0;
}
