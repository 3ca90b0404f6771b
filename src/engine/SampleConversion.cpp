/*
 * Moves frames between the engine's float buffers and a host's memory, which is interleaved, one
 * array a channel, or another JUCE buffer. The two entry points pack their arguments into a
 * `Transfer`, look up the codec, refuse what does not fit, and pass the rest to one function per
 * layout. Interleaved data goes through a tile on the stack, so codecs deal with encodings and the
 * functions here with channels. With `monoTarget` the engine uses its channel 0 alone: reading
 * averages the host's channels into it, writing copies it to each of them.
 */
#include "engine/SampleConversion.h"

#include "engine/SampleCodec.h"
#include "support/SaneSamples.h"
#include "support/Simd.h"
#include "zelvo/zelvo.h"

#include <algorithm>
#include <array>
#include <span>

using zelvo::SampleCodec;
namespace simd = zelvo::simd;

namespace {

using Buffer = juce::AudioBuffer<float>;

/// Host samples pass through a tile on the stack, so that the codecs always work on consecutive samples.
constexpr int kTileSamples = 1024;
using Tile = std::array<float, kTileSamples>;

/// The frames that one call moves.
struct Transfer {
    // The order of the fields matters: both entry points fill them by position, and `readBuffer`
    // unpacks them the same way.
    int frames;
    int engineStart;
    int hostStart;
    int channels;
    bool monoTarget;

    // With a mono target, each host channel maps to the engine's channel 0.
    int engineChannel(int hostChannel) const { return monoTarget ? 0 : hostChannel; }

    // More channels than a tile has samples are refused because `forEachTile` would then get 0
    // frames a tile and loop without end.
    bool fits(const Buffer& buffer) const {
        return buffer.getNumChannels() >= (monoTarget ? 1 : channels) && buffer.getNumSamples() >= frames &&
               channels <= kTileSamples;
    }
    bool isEmpty() const { return channels < 1 || frames < 1; }

    /// The byte offset of a frame in a host array that has `width` samples a frame.
    std::ptrdiff_t hostOffset(int frame, int width, const SampleCodec& codec) const {
        // Widened before the multiplications, so that a far position in a long host array does not
        // overflow an int. Frame 0 of a stereo 16-bit array with a start of 100 lies at 100 * 2 *
        // 2 = 400 bytes.
        return (std::ptrdiff_t{hostStart} + frame) * width * codec.bytesPerSample;
    }

    /// Calls `visit(firstFrame, frameCount)` for as many frames of `width` samples as a tile holds.
    void forEachTile(int width, auto visit) const {
        // Rounded down, so that no frame is split between tiles. Six channels give 170 frames a
        // tile, so 1000 frames take five full tiles and one of 150. A width of 0 would divide by
        // zero; the entry points return early for empty transfers.
        const int tileFrames = kTileSamples / width;
        for (int frame = 0; frame < frames; frame += tileFrames)
            visit(frame, std::min(tileFrames, frames - frame));
    }
};

void deinterleave(const float* tile, float* const* channels, int numChannels, int start, int frames) {
    std::ptrdiff_t done = 0;
    // Stereo goes by whole vectors first, and `done` tells the general loop below where to go on.
    // For other channel counts that loop starts at 0 and does all the work.
    if (numChannels == 2) {
        float* left = channels[0] + start;
        float* right = channels[1] + start;
        for (; done + simd::kLanes <= frames; done += simd::kLanes) {
            const simd::Float4 first = simd::load(tile + 2 * done);
            const simd::Float4 second = simd::load(tile + 2 * done + simd::kLanes);
            simd::store(left + done, simd::shuffle<0, 2, 4, 6>(first, second));
            simd::store(right + done, simd::shuffle<1, 3, 5, 7>(first, second));
        }
    }
    for (int channel = 0; channel < numChannels; ++channel)
        for (std::ptrdiff_t frame = done; frame < frames; ++frame)
            channels[channel][start + frame] = tile[frame * numChannels + channel];
}

void interleave(const float* const* channels, const Transfer& transfer, int start, int frames, float* tile) {
    std::ptrdiff_t done = 0;
    if (transfer.channels == 2) {
        const float* left = channels[0] + start;
        // With a mono target this is the left channel again, so both host channels get the same
        // samples.
        const float* right = channels[transfer.engineChannel(1)] + start;
        for (; done + simd::kLanes <= frames; done += simd::kLanes) {
            const simd::Float4 even = simd::load(left + done);
            const simd::Float4 odd = simd::load(right + done);
            simd::store(tile + 2 * done, simd::shuffle<0, 4, 1, 5>(even, odd));
            simd::store(tile + 2 * done + simd::kLanes, simd::shuffle<2, 6, 3, 7>(even, odd));
        }
    }
    for (int channel = 0; channel < transfer.channels; ++channel) {
        const float* samples = channels[transfer.engineChannel(channel)] + start;
        for (std::ptrdiff_t frame = done; frame < frames; ++frame)
            tile[frame * transfer.channels + channel] = samples[frame];
    }
}

/// Adds each of the tile's channels in turn to `sums`.
void accumulate(const float* tile, int numChannels, int frames, float* sums) {
    int frame = 0;
    if (numChannels == 2) {
        for (; frame + simd::kLanes <= frames; frame += simd::kLanes) {
            const simd::Float4 first = simd::load(tile + 2 * frame);
            const simd::Float4 second = simd::load(tile + 2 * frame + simd::kLanes);
            // The brackets keep the order of the scalar loop, first the left sample and then the
            // right. Float addition rounds at each step, so adding the two to each other first
            // could change the last bits, and the result would depend on where in a run a frame
            // lies.
            simd::store(sums + frame, (simd::load(sums + frame) + simd::shuffle<0, 2, 4, 6>(first, second)) +
                                          simd::shuffle<1, 3, 5, 7>(first, second));
        }
    } else if (numChannels == 1) {
        for (; frame + simd::kLanes <= frames; frame += simd::kLanes)
            simd::store(sums + frame, simd::load(sums + frame) + simd::load(tile + frame));
    }
    // Skips what the vectors have already added. The rest is read in the tile's order, frame by
    // frame.
    tile += static_cast<std::ptrdiff_t>(frame) * numChannels;
    for (; frame < frames; ++frame)
        for (int channel = 0; channel < numChannels; ++channel)
            sums[frame] += *tile++;
}

/// Clears `*allSane`, where it is given, unless `sane`.
void record(bool* allSane, bool sane) {
    // The flag is only ever cleared here, so one bad tile or channel decides for the whole call,
    // and the caller has to set it to true beforehand.
    if (allSane != nullptr && !sane)
        *allSane = false;
}

/// Reads the host's one interleaved array, or its arrays of one channel each.
void readAverage(Buffer& target, const SampleCodec& codec, std::span<const std::uint8_t* const> arrays,
                 const Transfer& transfer, bool* allSane) {
    // One interleaved array gives the number of channels, and separate arrays give 1, for there
    // are then as many arrays as channels.
    const int width = transfer.channels / static_cast<int>(arrays.size());
    // Averaging and normalising are one multiplication. For two 16-bit channels the scale is
    // 1/65536, so two samples of 16384 add up to 0.25 + 0.25 = 0.5.
    const float scale = 1.0f / (static_cast<float>(transfer.channels) * codec.fullScale);
    float* average = target.getWritePointer(0) + transfer.engineStart;
    // Comparing addresses is enough, since `find` returns the same object for the format each
    // time.
    if (width == 1 && &codec == SampleCodec::find(ZELVO_FORMAT_FLOAT)) {
        // Arrays of floats are summed straight from the host, in the same order and with the same roundings.
        using simd::Float4;
        const auto samples = [&](const std::uint8_t* bytes) {
            return reinterpret_cast<const float*>(bytes + transfer.hostOffset(0, 1, codec));
        };
        // Adding to zero looks idle but turns -0.0 into 0.0, as the other branch does by summing
        // onto a cleared run. Without it the two branches could differ in the sign of a zero.
        simd::transform([scale](Float4 sample) { return Float4(0.0f) + sample * scale; }, average,
                        transfer.frames, samples(arrays.front()));
        for (const std::uint8_t* bytes : arrays.subspan(1))
            simd::transform([scale](Float4 sum, Float4 sample) { return sum + sample * scale; }, average,
                            transfer.frames, average, samples(bytes));
    } else {
        // Cleared first, because `accumulate` only adds.
        std::fill_n(average, transfer.frames, 0.0f);
        Tile tile;
        // One array is finished before the next starts, so each frame gets its channels in
        // ascending order, as in the branch above.
        for (const std::uint8_t* bytes : arrays)
            transfer.forEachTile(width, [&](int frame, int frames) {
                codec.decode(bytes + transfer.hostOffset(frame, width, codec), tile.data(), frames * width,
                             scale);
                accumulate(tile.data(), width, frames, average + frame);
            });
    }
    // Looks at the finished average, once for all channels. Codecs without a checked decoder are
    // skipped, as their values are sane by nature.
    if (allSane != nullptr && codec.decodeChecked != nullptr)
        record(allSane, zelvo::areSaneSamples(average, transfer.frames));
}

/// Decodes with a scale of 1/full scale, and looks at the samples on the way where that is asked for.
void decode(const SampleCodec& codec, const std::uint8_t* bytes, float* samples, int count, bool* allSane) {
    // The checked decoder takes no scale. That fits because the float codec, the one that has it,
    // has a full scale of 1.
    if (allSane != nullptr && codec.decodeChecked != nullptr)
        record(allSane, codec.decodeChecked(bytes, samples, count));
    else
        codec.decode(bytes, samples, count, 1.0f / codec.fullScale);
}

void readPlanar(Buffer& target, const SampleCodec& codec, const std::uint8_t* const* arrays,
                const Transfer& transfer, bool* allSane) {
    // Here the span holds one pointer for each channel, which `readAverage` takes as a width of 1.
    if (transfer.monoTarget)
        return readAverage(target, codec, {arrays, static_cast<size_t>(transfer.channels)}, transfer,
                           allSane);
    for (int channel = 0; channel < transfer.channels; ++channel)
        decode(codec, arrays[channel] + transfer.hostOffset(0, 1, codec),
               target.getWritePointer(channel, transfer.engineStart), transfer.frames, allSane);
}

void readInterleaved(Buffer& target, const SampleCodec& codec, const std::uint8_t* bytes,
                     const Transfer& transfer, bool* allSane) {
    // A span of one pointer, which tells `readAverage` that all channels share the array.
    if (transfer.monoTarget)
        return readAverage(target, codec, {&bytes, 1}, transfer, allSane);
    const int width = transfer.channels;
    Tile tile;
    transfer.forEachTile(width, [&](int frame, int frames) {
        // The count is in samples, not frames: 170 frames of six channels are 1020.
        decode(codec, bytes + transfer.hostOffset(frame, width, codec), tile.data(), frames * width, allSane);
        deinterleave(tile.data(), target.getArrayOfWritePointers(), width, transfer.engineStart + frame,
                     frames);
    });
}

void readBuffer(Buffer& target, const Buffer& source, const Transfer& transfer, bool* allSane) {
    // Bound by position: the engine's start is the target's here, and the host's start is the
    // source's.
    const auto [frames, targetStart, sourceStart, channels, monoTarget] = transfer;
    for (int channel = 0; channel < (monoTarget ? 1 : channels); ++channel)
        target.copyFrom(channel, targetStart, source, channel, sourceStart, frames);
    // The average runs over all channels that the source has, not over `channels`. Channel 0 is
    // already in place, so the others are added and the sum is divided: four channels give a gain
    // of 0.25.
    if (monoTarget) {
        for (int channel = 1; channel < source.getNumChannels(); ++channel)
            target.addFrom(0, targetStart, source, channel, sourceStart, frames);
        target.applyGain(targetStart, frames, 1.0f / static_cast<float>(source.getNumChannels()));
    }
    // The check comes after the averaging, so it judges what the engine will see.
    if (allSane != nullptr)
        for (int channel = 0; channel < (monoTarget ? 1 : channels); ++channel)
            record(allSane, zelvo::areSaneSamples(target.getReadPointer(channel, targetStart), frames));
}

// `encode` may be the codec's adding function, which reads the host's values before it replaces
// them, so the arrays must then hold valid samples.
void writePlanar(const Buffer& source, const SampleCodec& codec, SampleCodec::Encoder encode,
                 std::uint8_t* const* arrays, const Transfer& transfer) {
    for (int channel = 0; channel < transfer.channels; ++channel)
        encode(source.getReadPointer(transfer.engineChannel(channel), transfer.engineStart),
               arrays[channel] + transfer.hostOffset(0, 1, codec), transfer.frames);
}

void writeInterleaved(const Buffer& source, const SampleCodec& codec, SampleCodec::Encoder encode,
                      std::uint8_t* bytes, const Transfer& transfer) {
    const int width = transfer.channels;
    Tile tile;
    transfer.forEachTile(width, [&](int frame, int frames) {
        // The start already includes the tile's first frame, while the tile itself is filled from
        // its beginning.
        interleave(source.getArrayOfReadPointers(), transfer, transfer.engineStart + frame, frames,
                   tile.data());
        encode(tile.data(), bytes + transfer.hostOffset(frame, width, codec), frames * width);
    });
}

/// Adds as the float format does.
void writeBuffer(const Buffer& source, bool adding, Buffer& destination, const Transfer& transfer) {
    const SampleCodec& floats = *SampleCodec::find(ZELVO_FORMAT_FLOAT);
    for (int channel = 0; channel < transfer.channels; ++channel) {
        const int from = transfer.engineChannel(channel);
        // The codec's adder limits the sums, so adding to a JUCE buffer gives the same values as
        // adding to a host's float array. It takes bytes, hence the cast.
        if (adding)
            floats.add(
                source.getReadPointer(from, transfer.engineStart),
                reinterpret_cast<std::uint8_t*>(destination.getWritePointer(channel, transfer.hostStart)),
                transfer.frames);
        else
            destination.copyFrom(channel, transfer.hostStart, source, from, transfer.engineStart,
                                 transfer.frames);
    }
}

} // namespace

// Returns 0 on success and 1 for a format or size that is refused, in which case the target is
// untouched. `allSane` may be null; otherwise it is cleared when a sample is not sane and left
// alone when all are.
int convertFromSampleFormat(Buffer& target, int format, const void* source, int frames, int targetStart,
                            int sourceStart, int channels, bool monoTarget, bool* allSane) {
    const Transfer transfer{frames, targetStart, sourceStart, channels, monoTarget};
    // Only the planar flag is taken off. A format with the adding flag finds no codec and is
    // refused, since adding has a meaning only when writing.
    const SampleCodec* codec = SampleCodec::find(format & ~ZELVO_FORMAT_PLANAR);
    if ((codec == nullptr && format != ZELVO_FORMAT_JUCE_BUFFER) || !transfer.fits(target))
        return 1;
    // Has to come before any reading: no channels would mean a division by zero in the tile and
    // averaging code. An empty transfer counts as success, and `source` is not looked at.
    if (transfer.isEmpty())
        return 0;

    // After the check above, a missing codec can only mean a JUCE buffer.
    if (codec == nullptr)
        readBuffer(target, *static_cast<const Buffer*>(source), transfer, allSane);
    else if ((format & ZELVO_FORMAT_PLANAR) != 0)
        readPlanar(target, *codec, static_cast<const std::uint8_t* const*>(source), transfer, allSane);
    else
        readInterleaved(target, *codec, static_cast<const std::uint8_t*>(source), transfer, allSane);
    return 0;
}

// The counterpart for output, with the same return values. For a mono target the source needs only
// one channel, whatever the host's number.
int convertToSampleFormat(const Buffer& source, int format, void* destination, int frames,
                          int destinationStart, int sourceStart, int channels, bool monoTarget) {
    // The starts swap places compared with reading, since the engine's side is now the source.
    const Transfer transfer{frames, sourceStart, destinationStart, channels, monoTarget};
    const bool adding = (format & ZELVO_FORMAT_ADD) != 0;
    // The adding flag comes off first, so that a JUCE buffer is recognised with it too.
    const int layout = format & ~ZELVO_FORMAT_ADD;
    const SampleCodec* codec = SampleCodec::find(layout & ~ZELVO_FORMAT_PLANAR);
    if ((codec == nullptr && layout != ZELVO_FORMAT_JUCE_BUFFER) || !transfer.fits(source))
        return 1;
    if (transfer.isEmpty())
        return 0;

    if (codec == nullptr) {
        writeBuffer(source, adding, *static_cast<Buffer*>(destination), transfer);
        return 0;
    }
    // Both functions have the same signature, so the layouts below need not know whether they
    // replace or add.
    const SampleCodec::Encoder encode = adding ? codec->add : codec->encode;
    if ((layout & ZELVO_FORMAT_PLANAR) != 0)
        writePlanar(source, *codec, encode, static_cast<std::uint8_t* const*>(destination), transfer);
    else
        writeInterleaved(source, *codec, encode, static_cast<std::uint8_t*>(destination), transfer);
    return 0;
}

// Returns whether the frames could stay. Only the first `channels` channels are examined, and no
// more than the block has; an empty range passes.
bool silenceUnlessAudio(Buffer& block, int start, int frames, int channels) {
    if (frames < 1)
        return true;
    for (int channel = 0; channel < std::min(channels, block.getNumChannels()); ++channel)
        if (!zelvo::areSaneSamples(block.getReadPointer(channel, start), frames)) {
            // Silences the range in all of the block's channels, also those already found sane or
            // not examined, so that no channel plays on alone.
            block.clear(start, frames);
            return false;
        }
    return true;
}
