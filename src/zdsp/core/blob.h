/// The bytes that cross set_param and get_param: 4-byte words (enable flags, raw values) and protobuf
/// messages in their nanopb form. A refused blob changes nothing, and nothing here allocates.
#pragma once

#include "zdsp/core/status.h"

#include <pb.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>

namespace zdsp {

static_assert(std::endian::native == std::endian::little, "words in blobs are little-endian");

using blob_view = std::span<const std::uint8_t>;

inline blob_view make_blob_view(const void* data, std::uint32_t length) {
    return {static_cast<const std::uint8_t*>(data), data != nullptr ? length : 0};
}

/// The first four bytes as an integer or a float; nothing when the blob is shorter.
template <class Word>
std::optional<Word> read_word(blob_view blob) {
    static_assert(sizeof(Word) == 4);
    if (blob.size() < sizeof(Word))
        return std::nullopt;
    Word word;
    std::memcpy(&word, blob.data(), sizeof word);
    return word;
}

/// Stores an enable blob in a bool, or raw in an int32. Modules differ in their code for a short blob.
template <class Flag>
zdsp_status read_enable(blob_view blob, Flag& enabled, zdsp_status if_short) {
    static_assert(std::is_integral_v<Flag>, "as a float, 1 is a subnormal that flush-to-zero makes 0");
    const auto word = read_word<std::int32_t>(blob);
    if (!word)
        return if_short;
    enabled = static_cast<Flag>(*word);
    return ZDSP_OK;
}

/// Whether a zero tag may end a message before its bytes do, as in a zero-padded buffer.
enum class blob_end { exact, zero_tag };

/// Decodes in place, for messages with field callbacks. A failure leaves `message` partly written.
bool decode_fields(blob_view blob, const pb_msgdesc_t* fields, void* message, blob_end end = blob_end::exact);

/// Decodes into a fresh message, in which absent fields are zero; nothing when the blob is malformed or
/// longer than `max_length`.
template <class Message>
std::optional<Message> decode(blob_view blob,
                              std::uint32_t max_length = std::numeric_limits<std::uint32_t>::max(),
                              blob_end end = blob_end::exact) {
    Message message{};
    if (blob.size() > max_length ||
        !decode_fields(blob, nanopb::MessageDescriptor<Message>::fields(), &message, end))
        return std::nullopt;
    return message;
}

/// A decoded enum field as an integer. The wire may carry any number, so range-check this before
/// reading the field as its enum type.
template <class Enum>
std::uint32_t enum_number(const Enum& field) {
    static_assert(std::is_enum_v<Enum> && sizeof(Enum) == sizeof(std::uint32_t));
    std::uint32_t number = 0;
    std::memcpy(&number, &field, sizeof(number)); // std::bit_cast would load it as the enum
    return number;
}

/// Where get_param puts its answer. The count of bytes written is stored only on success.
class blob_writer {
public:
    blob_writer(void* buffer, std::uint32_t capacity, std::uint32_t* written)
        : buffer_(static_cast<std::uint8_t*>(buffer), buffer != nullptr ? capacity : 0), written_(written) {}

    std::uint32_t capacity() const { return static_cast<std::uint32_t>(buffer_.size()); }

    /// Modules differ in their code for a buffer that is too small.
    zdsp_status write_bytes(const void* data, std::uint32_t length, zdsp_status if_too_small) const;

    /// An enable flag or a raw value as four bytes; a bool is written as 0 or 1.
    template <class Word>
    zdsp_status write_word(Word value, zdsp_status if_too_small) const {
        const std::conditional_t<std::is_same_v<Word, bool>, std::int32_t, Word> word = value;
        static_assert(sizeof word == 4);
        return write_bytes(&word, sizeof word, if_too_small);
    }

    /// Asks for room for the message's longest form, so that success does not depend on its values.
    template <class Message>
    zdsp_status encode(const Message& message, std::uint32_t min_capacity) const {
        return encode_fields(nanopb::MessageDescriptor<Message>::fields(), &message, min_capacity);
    }

    zdsp_status encode_fields(const pb_msgdesc_t* fields, const void* message,
                              std::uint32_t min_capacity) const;

private:
    zdsp_status finish(std::size_t length) const;

    std::span<std::uint8_t> buffer_;
    std::uint32_t* written_;
};

} // namespace zdsp
