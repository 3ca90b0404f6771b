/// The fixed low-pass that rounds the corners of a gain curve: 63 taps, 3 dB down near 0.0082 of the rate.
/// Its gain at DC is 0.987; stored tunings include that.
#pragma once

#include <memory>

class PartitionedConvolver;

namespace zelvo {

std::unique_ptr<PartitionedConvolver> createGainFilter();

} // namespace zelvo
