// The zlib format over zlib itself, with an inflate that stops at a set output size.
#include <zlib.h>

#include <limits>

#include "platform/crypto.h"

namespace tf::crypto {

Bytes ZlibCompress(const Bytes& data) {
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes out(length);
    if (compress2(out.data(), &length, data.data(), static_cast<uLong>(data.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

std::optional<Bytes> ZlibInflate(const Bytes& data, std::size_t maxOutput) {
    if (data.size() > std::numeric_limits<uInt>::max()) return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());

    // The output grows a chunk at a time, never more than one byte past the limit, so the
    // moment a stream would pass it is seen without holding what lies beyond.
    constexpr std::size_t kChunk = 64 * 1024;
    Bytes out;
    int result = Z_OK;
    while (result == Z_OK) {
        const std::size_t left = maxOutput - out.size();
        const std::size_t room = left >= kChunk ? kChunk : left + 1;
        const std::size_t used = out.size();
        out.resize(used + room);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(used + room - stream.avail_out);
        if (out.size() > maxOutput) result = Z_BUF_ERROR;
        // No progress with input left over means a truncated or damaged stream.
        if (result == Z_OK && stream.avail_out != 0 && stream.avail_in == 0) result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    // A whole stream with nothing after it; bytes past its end are damage too.
    if (result != Z_STREAM_END || stream.avail_in != 0) return std::nullopt;
    return out;
}

}  // namespace tf::crypto
