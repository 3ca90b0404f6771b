/// Finds a loudspeaker's usable band in its magnitude response: levels in dB, about 0 in the passband, on
/// linear bins from 0 Hz to the Nyquist frequency inclusive. For set-up time.
#pragma once

#include <Eigen/Core>

#include <vector>

namespace ZelvoWmxEigen::wmxEigen {

struct Passband {
    float lowHz = 0;
    float highHz = 0;

    bool operator==(const Passband&) const = default;
};

/// The widest band that is ever reported; also the answer when less than 20 Hz is found.
inline constexpr Passband kFullPassband{12, 19900};
inline constexpr Passband kRefusedPassband{-2, -1};

/// Where the search starts when the caller has no better idea.
inline constexpr float kDefaultSearchFromHz = 15;

/// The -12 dB points of the response smoothed over half an octave. The search starts at `searchFromHz`, or
/// above it if a deep valley sets the passband off from rumble.
Passband detectPassband(const Eigen::ArrayXf& levelsDb, float searchFromHz, double sampleRate);

/// The same without smoothing. A steep low edge is put at its -6 dB point, and a high edge above 12 kHz
/// counts as full range. Refuses fewer than ten bins, rates other than 44100 and 48000 Hz, and a search
/// start outside the spectrum.
Passband detectPassbandStrict(const Eigen::ArrayXf& levelsDb, float searchFromHz, double sampleRate);

/// `detectPassband` on the first response; (0, 0) if there is none.
Passband detectPassbandOfFirst(const std::vector<Eigen::ArrayXf>& responsesDb, double sampleRate);

} // namespace ZelvoWmxEigen::wmxEigen
