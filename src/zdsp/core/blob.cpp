/*
 * Moves bytes between blobs and messages or raw values through nanopb's buffer streams. Both
 * writers check the capacity before touching the buffer and end in `finish`, which stores the
 * count.
 */
#include "zdsp/core/blob.h"

#include <pb_decode.h>
#include <pb_encode.h>

#include <algorithm>

namespace zdsp {

bool decode_fields(blob_view blob, const pb_msgdesc_t* fields, void* message, blob_end end) {
    pb_istream_t stream = pb_istream_from_buffer(blob.data(), blob.size());
    return pb_decode_ex(&stream, fields, message, end == blob_end::zero_tag ? PB_DECODE_NULLTERMINATED : 0);
}

zdsp_status blob_writer::write_bytes(const void* data, std::uint32_t length, zdsp_status if_too_small) const {
    if (capacity() < length)
        return if_too_small;
    std::copy_n(static_cast<const std::uint8_t*>(data), length, buffer_.data());
    return finish(length);
}

zdsp_status blob_writer::encode_fields(const pb_msgdesc_t* fields, const void* message,
                                       std::uint32_t min_capacity) const {
    if (capacity() < min_capacity)
        return ZDSP_ERR_BUFFER_TOO_SMALL;
    pb_ostream_t stream = pb_ostream_from_buffer(buffer_.data(), buffer_.size());
    // A failure here can leave part of a message in the buffer, but the caller's count stays as it
    // was.
    if (!pb_encode(&stream, fields, message))
        return ZDSP_ERR_CODEC;
    return finish(stream.bytes_written);
}

zdsp_status blob_writer::finish(std::size_t length) const {
    // The count is optional.
    if (written_ != nullptr)
        *written_ = static_cast<std::uint32_t>(length);
    return ZDSP_OK;
}

} // namespace zdsp
