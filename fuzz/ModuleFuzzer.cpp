/// A zdsp module, through its function table: static blob, parameter blobs, float parameters and audio.

#include "fuzz/support/Bundle.h"
#include "fuzz/support/Finite.h"
#include "fuzz/support/Modules.h"
#include "fuzz/support/Require.h"
#include "fuzz/support/TestSignal.h"
#include "support/FlushToZero.h"
#include "zdsp.nanopb.h"
#include "zdsp/core/module_base.h"
#include "zdsp/modules/bv3/bv3.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

using namespace zelvo::fuzz;

namespace {

// An input with more items is skipped whole, not cut short.
constexpr size_t kMaxCalls = 48;
// 16 MiB, compared with the size the factory reports before an instance is made.
constexpr std::uint32_t kMaxModuleBytes = 16 << 20;
// Limits what is read back, not what is set; setParam therefore compares at most the first 4096
// bytes of a blob.
constexpr std::uint32_t kMaxBlobBytes = 4096;
// The stream is the caller's own business, and stays within reason.
constexpr int kMaxChannels = 12;
constexpr int kMaxFrames = 1024;
// The rate is clamped, so a missing argument, read as 0, becomes 8000.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;

using Arguments = std::array<std::int32_t, 4>;

/// Missing ones are 0.
Arguments argumentsOf(const std::string& name) {
    Arguments arguments{};
    // Skips the letter. The cast serves only strtoll's end pointer; nothing is written. Where no
    // number follows, strtoll returns 0 and stays put, so "x 2 2 48000" gives 2, 2, 48000, 0 and
    // "x 5 y 7" gives 5, 0, 0, 0.
    char* next = const_cast<char*>(name.c_str()) + (name.empty() ? 0 : 1);
    for (std::int32_t& argument : arguments)
        argument = static_cast<std::int32_t>(std::strtoll(next, &next, 10));
    return arguments;
}

/// Touches both ends of every emitted signal.
void readProbe(std::int32_t, const zdsp_probe_buffer* buffer, void*) {
    for (int channel = 0; channel < buffer->num_channels && buffer->bytes_per_channel > 0; ++channel) {
        const auto* bytes = static_cast<const volatile char*>(buffer->channels[channel]);
        // The volatile reads cannot be optimised away, so a sanitizer sees a bad pointer or
        // length.
        [[maybe_unused]] const int ends = bytes[0] + bytes[buffer->bytes_per_channel - 1];
    }
}

// Owns one module instance and carries out the items of an input on it in order, checking after
// calls what must hold whatever the input was.
class Caller {
public:
    explicit Caller(const FoundModule& found) : module_(found.factory), limits_(found.limits) {
        ops().set_probe_callback(module_.get(), readProbe, nullptr);
    }

    void call(const Bundle::Item& item) {
        const Arguments arguments = argumentsOf(item.name);
        // An empty name yields a zero character and ends in the default case, as does the build
        // item, which was already used to make the module.
        switch (static_cast<Call>(item.name[0])) {
        case Call::prepare:
            return prepare(arguments);
        case Call::process:
            return process(arguments[0]);
        case Call::setParam:
            return setParam(arguments[0], item.content);
        case Call::getParam:
            // A negative capacity turns into a huge unsigned number and is capped at 4096 as well.
            getParam(arguments[0], std::min<std::uint32_t>(arguments[1], kMaxBlobBytes));
            return;
        case Call::setFloat:
            return setFloat(arguments[0], item.content);
        case Call::reset:
            ops().reset(module_.get());
            return;
        default:
            return;
        }
    }

private:
    const zdsp_module_ops& ops() const { return module_.ops(); }

    void prepare(const Arguments& arguments) {
        const zdsp::stream_format format{std::clamp(arguments[0], 1, limits_.num_input_channels),
                                         std::clamp(arguments[1], 1, limits_.num_output_channels),
                                         std::clamp(arguments[2], kMinRate, kMaxRate),
                                         std::clamp(arguments[3], 1, limits_.max_frames)};
        // Cleared first, so that after a refused prepare no audio is processed with the earlier
        // format.
        format_.reset();
        if (ops().prepare(module_.get(), format.num_inputs, format.num_outputs, format.sample_rate,
                          format.num_frames) == ZDSP_OK)
            format_ = format;
    }

    void process(int frames) {
        if (!format_)
            return;
        frames = std::clamp(frames, 0, format_->num_frames);
        // The module works in place, so there are as many buffers as the larger side needs: 1
        // input and 2 outputs take 2. Zero frames are allowed and give empty buffers.
        std::vector audio(std::max(format_->num_inputs, format_->num_outputs), std::vector<float>(frames));
        std::vector<float*> channels;
        for (std::vector<float>& samples : audio) {
            fillWithTestSignal(samples, channels.size());
            channels.push_back(samples.data());
        }
        zdsp_io_buffer io = zdsp::make_io_buffer(channels.data(), static_cast<int>(channels.size()), frames);
        ops().process(module_.get(), &io);
        if (onlyFromFiles_)
            for (int channel = 0; channel < format_->num_outputs; ++channel)
                requireFinite(audio[static_cast<size_t>(channel)]);

        zdsp_processing_info info{};
        ops().get_info(module_.get(), &info);
        require(info.latency.mean >= 0 && info.filter_latency.mean >= 0, "the latency is not negative");
    }

    void setParam(int blobId, const std::string& content) {
        const std::vector<char> blob(content.begin(), content.end()); // no closing zero to read by mistake
        // Taken before the call, to prove that a refusal left the stored blob alone.
        const auto before = getParam(blobId, kMaxBlobBytes);
        const zdsp_status status =
            ops().set_param(module_.get(), blobId, blob.data(), static_cast<std::uint32_t>(blob.size()));
        // For this module the status means that the blob was taken with changes, so it counts as
        // accepted. The module id is checked too, because the status is defined by that module.
        const bool adjusted = ops().get_module_id() == zdsp_ModuleId_module_id_bv3 &&
                              status == zdsp::bv3::k_status_band_limits_adjusted;
        if (status != ZDSP_OK && !adjusted)
            require(getParam(blobId, kMaxBlobBytes) == before, "a refused blob changes nothing");
        else if (isParameterBlob(blobId))
            onlyFromFiles_ = false;
    }

    /// Empty when the module refuses.
    std::vector<char> getParam(int blobId, std::uint32_t capacity) {
        std::vector<char> blob(capacity);
        std::uint32_t written = 0;
        ops().get_param(module_.get(), blobId, blob.data(), capacity, &written);
        // Must come before the resize, which would otherwise grow the buffer and hide a wrong
        // length. If the module writes no length, it stays 0 and the result is empty.
        require(written <= capacity, "a blob fits its buffer");
        blob.resize(written);
        return blob;
    }

    void setFloat(zdsp_param_address address, const std::string& content) {
        float value = 0.0f;
        // Content shorter than four bytes leaves the remaining bytes of the value zero; longer
        // content is cut. Any bit pattern can result, including infinity and NaN.
        std::memcpy(&value, content.data(), std::min(sizeof value, content.size()));
        onlyFromFiles_ = false;
        ops().set_float_param(module_.get(), address, value);
    }

    zdsp::ModuleInstance module_;
    zdsp_static_parameters_common limits_;
    /// Empty unless the last prepare succeeded.
    std::optional<zdsp::stream_format> format_;
    /// Finite input must give finite output while the module holds only what files and configurations can
    /// give it: its static blob, switches and filters. Its float parameters and parameter blobs carry values
    /// that only our processors send, each within its parameter's range, which this program does not know;
    /// once one of them has been taken, a huge result may be the value asked for, and only the other checks
    /// hold.
    bool onlyFromFiles_ = true;
};

} // namespace

// The first item chooses the module and its limits, the head is its static blob, and then every
// item is called in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) try {
    const Bundle input = Bundle::fromBytes(asText(data, size));
    if (input.items.empty() || input.items.size() > kMaxCalls)
        return 0;
    const auto [moduleId, inputs, outputs, frames] = argumentsOf(input.items.front().name);
    const zdsp_static_parameters_common common{std::clamp(inputs, 1, kMaxChannels),
                                               std::clamp(outputs, 1, kMaxChannels),
                                               std::clamp(frames, 1, kMaxFrames)};
    // Without an input count the module is looked up without limits from the input. Otherwise all
    // three are passed, with missing ones raised to 1.
    const auto found = findModule(moduleId, inputs != 0 ? &common : nullptr, input.head);
    if (!found || found->factory.memorySize() > kMaxModuleBytes)
        return 0;

    // Declared before the caller, so that it stays in force for every call and until the module is
    // destroyed.
    const zelvo::FlushToZero flushToZero;
    Caller caller(*found);
    for (const Bundle::Item& item : input.items)
        caller.call(item);
    return 0;
} catch (const std::runtime_error&) { // the init refused
    return 0;
}
