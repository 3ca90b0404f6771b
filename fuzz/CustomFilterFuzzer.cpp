/// A custom Sonvale filter, handed over enciphered as a host does it, played, and removed again.
/// The input is the filter file's XML, or bytes in any other form of Container.h, as the head of a bundle
/// whose items may name the stream (Host.h).

#include "fuzz/support/Container.h"
#include "fuzz/support/Host.h"
#include "fuzz/support/Require.h"

using namespace zelvo::fuzz;

namespace {

/// Over the fade-out to the new filter, its build, and into the fade-in.
constexpr int kBlocksOverAChange = 12;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const Bundle document = readSeedDocument("Sonvale");
    const Bundle input = Bundle::fromBytes(asText(data, size));
    Host host(document, Stream::of(input));
    require(host.handle() != nullptr, "the example loads");
    host.start();

    const std::string filter = containerOf(input.head);
    const ZelvoErrorCode result =
        Zelvo_Sonvale_loadCustomFilter(host.handle(), static_cast<int>(filter.size()), filter.data());
    require(result == ZELVO_OK || result == ZELVO_ERROR_FAILED || result == ZELVO_ERROR_PARAMETER,
            "a custom filter is loaded, refused or not deciphered");
    host.play(kBlocksOverAChange);

    require(Zelvo_Sonvale_loadCustomFilter(host.handle(), 0, nullptr) == ZELVO_OK,
            "a custom filter can be removed");
    host.play(kBlocksOverAChange);
    return 0;
}
