/// The text of small filter files.
#pragma once

#include <string>

namespace zelvo::test {

// Passing attributes replaces the defaults as a whole: with Fs alone, the block has no MinPhase.
inline std::string quavBlock(const std::string& content,
                             const std::string& attributes = "Fs='48000' MinPhase='1'") {
    return "<Coefficients " + attributes + ">" + content + "</Coefficients>";
}

inline std::string quavChannel(const std::string& blocks) {
    return "<Channel>" + blocks + "</Channel>";
}

// A header passed in replaces the default one, so it has to bring its own ChannelCount.
inline std::string quavFile(const std::string& channels, const std::string& header = "ChannelCount='1'") {
    return "<Zelvo><Quav " + header + ">" + channels + "</Quav></Zelvo>";
}

} // namespace zelvo::test
