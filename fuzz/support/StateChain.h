/// The chain whose instances fuzz_state hands states to: effects whose settings a preset changes, and which
/// a host can also change by other calls. The seed maker writes its document among the document seeds.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace zelvo::fuzz {

inline constexpr std::string_view kStateChainDocument = "state-chain";
inline constexpr std::array<std::string_view, 5> kStateChainTypes = {"Equalizer", "Sonvale", "SFX2",
                                                                     "safelimiter_dsp", "VolumeCtrl"};
/// "A", every effect as its example has it; "B", every one at its defaults; "C", the first one alone.
inline constexpr int kStateChainPresets = 3;

/// Fixed, so that two instances of the chain write the same state.
inline std::string stateChainUuid(size_t index) {
    char uuid[33];
    std::snprintf(uuid, sizeof uuid, "%032zx", index + 1);
    return uuid;
}

} // namespace zelvo::fuzz
