/// Plays two seconds of music in a loop through an example, an engine block at a time, at 48 kHz.
#pragma once

#include "tests/support/host/Examples.h"

#include <array>

namespace zelvo::bench {

constexpr int kSampleRate = 48000;
constexpr int kBlock = test::TestHost::kEngineBlock;

/// The configurations of examples/phone.
inline constexpr std::array kExampleChains{"Speaker", "Headphones", "Mono speaker"};

class Player {
public:
    /// The loop has been played once when these return, so the effects have settled.
    static Player ofEffect(const std::string& type);
    static Player ofChain(const std::string& configuration);

    ZelvoObj* handle() const { return host_.handle(); }

    /// Ends the music, and plays the first two seconds of the silence after it.
    void fallSilent();
    /// Allocates nothing. Throws when the library refuses the block.
    void playBlock();

private:
    Player(test::TestHost host, int inputChannels);

    test::TestHost host_;
    test::Channels input_;
    test::Channels output_;
    std::vector<std::vector<float*>> blocks_;
    std::vector<float*> destination_;
    size_t next_ = 0;
};

} // namespace zelvo::bench
