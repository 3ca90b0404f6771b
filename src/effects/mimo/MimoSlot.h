/// One filter file of the matrix convolver, together with its filters as transformed for the stream.
/// A slot is filled away from the audio; choosing it afterwards costs only an exchange.
#pragma once

#include "effects/mimo/MimoPreset.h"
#include "framework/assets/IZelvoPluginProcessorAssets.h"

#include <optional>

namespace zelvo {

class MimoSlot {
public:
    static constexpr int kFftSize = 2048;

    struct Format {
        int sampleRate;
        int numInputs;
        int numOutputs;

        bool operator==(const Format&) const = default;
    };

    /// Nothing when the asset is no filter file at all. Errors are logged; a file that breaks off gives
    /// the filter sets before the error.
    static std::optional<MimoSlot> read(const IZelvoPluginProcessorAssets& assets, const juce::String& name);

    const MimoFilter* getFilter() const { return preset_.getFilter(); }

    /// A convolver that holds the filters, or null without a set for the rate. Only a new format is slow.
    MimoFftConvolver* transformedFor(const Format& format);

private:
    MimoPreset preset_;
    Format format_{};
    std::optional<MimoFftConvolver> transformed_;
};

} // namespace zelvo
