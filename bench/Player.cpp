/*
 * Loops generated music through a prepared host one engine block at a time, with all buffers and
 * channel pointers set up beforehand. The constructor plays the whole loop once to settle the
 * effects and size the output; `playBlock` then only picks the next pointers and calls the
 * library.
 */
#include "bench/Player.h"

#include <algorithm>
#include <stdexcept>

namespace zelvo::bench {
namespace {

constexpr size_t kLoopBlocks = 94;

} // namespace

Player Player::ofEffect(const std::string& type) {
    const test::EffectExample example = test::loadExample(type);
    return {test::TestHost(example.tuning), example.inputChannels};
}

Player Player::ofChain(const std::string& configuration) {
    return {test::TestHost(test::phoneDocument(), configuration.c_str()), 2};
}

Player::Player(test::TestHost host, int inputChannels)
    : host_(std::move(host)), input_(test::musicLike(inputChannels, kLoopBlocks * kBlock)) {
    host_.prepare(kSampleRate, inputChannels);
    Zelvo_setVolume(handle(), 0.5f);
    output_ = host_.process(input_);
    destination_ = test::pointers(output_);
    // These point into `input_`, which must therefore never be resized; `fallSilent` overwrites
    // its samples in place.
    for (size_t block = 0; block < kLoopBlocks; ++block)
        blocks_.push_back(test::pointers(input_, block * kBlock));
}

void Player::fallSilent() {
    for (test::Signal& channel : input_)
        std::ranges::fill(channel, 0.0f);
    host_.process(input_);
}

void Player::playBlock() {
    // The index wraps after the last block, while every block's output lands on the same first
    // frames of `output_`.
    const std::vector<float*>& source = blocks_[next_++ % kLoopBlocks];
    if (Zelvo_processBlock(handle(), source.data(), destination_.data(), kBlock) != ZELVO_OK)
        throw std::runtime_error("Zelvo_processBlock failed");
}

} // namespace zelvo::bench
