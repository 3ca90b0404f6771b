/// The sample formats and block length with which a fuzzer's host plays, taken from an optional item of its
/// input: "@@stream" with the input format, the output format and the frames of a block, in decimal as
/// zelvo.h gives them ("4097 8196 480"). Whatever is missing or not valid for the host stays at float,
/// planar, 1024 frames.
#pragma once

#include "fuzz/support/Bundle.h"

namespace zelvo::fuzz {

inline constexpr std::string_view kStreamItem = "stream";

struct Stream {
    static constexpr int kMaxFrames = 4096;

    static Stream of(const Bundle& input);
    /// The item's text for these values.
    std::string toText() const;

    static bool isInputFormat(int format);
    static bool isOutputFormat(int format);

    int inputFormat = 4100;
    int outputFormat = 4100;
    int blockFrames = 1024;
};

} // namespace zelvo::fuzz
