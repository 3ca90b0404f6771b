/// The state blob that a host hands back to a running instance, as the head of a bundle whose items may name
/// the stream (Host.h).
///
/// Two instances of a chain whose presets change every effect get the same calls, which leave both unlike
/// any preset; then only the first gets the state. Refused, it must leave that instance as the second is: its
/// state, its preset and the sound of its next blocks. Taken, it must do what loading the preset that then
/// counts as loaded does to the second.

#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"
#include "fuzz/support/StateChain.h"

using namespace zelvo::fuzz;

namespace {

/// Over the engine's delay, so that the last blocks come from after the state.
constexpr int kBlocksAfter = 3;

/// Settings that no preset has, each through a call of its own.
void moveAwayFromThePresets(Host& host) {
    ZelvoObj* handle = host.handle();
    Zelvo_MultiBandEQ_setLevel(handle, 1, -7.5f);
    Zelvo_Sonvale_loadFilter(handle, 0);
    Zelvo_SFX_loadPreset(handle, 1);
    Zelvo_setParameter(handle, 1, 0.3f);
    Zelvo_setVolume(handle, 0.5f);
    host.play();
}

int loadedPreset(const Host& host) {
    int index = -1;
    Zelvo_getLoadedPreset(host.handle(), &index);
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    [[maybe_unused]] static const bool loaded = [] {
        const Host first(readSeedDocument(std::string(kStateChainDocument)));
        require(first.handle() != nullptr, "the state chain loads");
        for (int preset = 0; preset < kStateChainPresets; ++preset)
            require(Zelvo_loadPreset(first.handle(), preset) == ZELVO_OK,
                    "every preset of the state chain loads");
        return true;
    }();
    const Bundle input = Bundle::fromBytes(asText(data, size));
    const Stream stream = Stream::of(input);
    Host subject = Host::ofLoadedDocument(stream);
    Host twin = Host::ofLoadedDocument(stream);
    for (Host* host : {&subject, &twin}) {
        host->start();
        moveAwayFromThePresets(*host);
    }
    const std::string before = subject.state();
    const int presetBefore = loadedPreset(subject);
    require(before == twin.state(), "two instances of a chain given the same calls are alike");

    if (Zelvo_setStateInformation(subject.handle(), input.head.data(), static_cast<int>(input.head.size())) !=
        ZELVO_OK) {
        require(subject.state() == before && loadedPreset(subject) == presetBefore,
                "a refused state changes nothing");
    } else {
        require(Zelvo_loadPreset(twin.handle(), loadedPreset(subject)) == ZELVO_OK,
                "the preset that a state applied loads");
        require(subject.state() == twin.state(), "a state applies its preset as loading it does");
    }
    require(subject.play(kBlocksAfter) == twin.play(kBlocksAfter),
            "a state leaves the sound as its preset does");
    return 0;
}
