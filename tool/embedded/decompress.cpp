/*
 * Decompresses the one zlib, raw deflate or Brotli stream at the front of a buffer into memory.
 * Decompress picks the decoder; both decoders get the whole input at once, pull output piece by
 * piece, and give a result only where the stream reached its own end within kLargestPacket.
 */
#include "decompress.h"

#include <brotli/decode.h>
#include <zlib.h>

#include <cstdint>
#include <memory>

namespace {

// Output comes in pieces of this size, so that a stream stops soon after it passes the bound.
constexpr std::size_t kPiece = 16384;

std::optional<Decompressed> Inflate(std::string_view data, int window) {
    z_stream stream{};
    if (inflateInit2(&stream, window) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    Decompressed out;
    char buffer[kPiece];
    int status = Z_OK;
    // The bound is tested before a piece, so the output can pass it by up to 16384 bytes and is
    // then refused below. A stream cut short ends the loop too: inflate can make no progress and
    // returns Z_BUF_ERROR.
    while (status == Z_OK && out.bytes.size() <= kLargestPacket) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.bytes.append(buffer, sizeof buffer - stream.avail_out);
    }
    // Input after the stream's end stays in avail_in: of 100 bytes with 10 left over, used is 90.
    out.used = data.size() - stream.avail_in;
    inflateEnd(&stream);
    if (status != Z_STREAM_END || out.bytes.size() > kLargestPacket) return std::nullopt;
    return out;
}

std::optional<Decompressed> Unbrotli(std::string_view data) {
    const std::unique_ptr<BrotliDecoderState, void (*)(BrotliDecoderState*)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    auto in = reinterpret_cast<const std::uint8_t*>(data.data());
    std::size_t available = data.size();
    Decompressed out;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && out.bytes.size() <= kLargestPacket) {
        std::uint8_t buffer[kPiece];
        std::uint8_t* next = buffer;
        std::size_t room = sizeof buffer;
        result = BrotliDecoderDecompressStream(decoder.get(), &available, &in, &room, &next, nullptr);
        out.bytes.append(reinterpret_cast<const char*>(buffer), sizeof buffer - room);
    }
    out.used = data.size() - available;
    // A decoder that asks for more input has failed, as there is none left to give.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || out.bytes.size() > kLargestPacket) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Decompressed> Decompress(std::string_view data, Compression compression) {
    switch (compression) {
    case Compression::Zlib: return Inflate(data, 15);
    case Compression::RawDeflate: return Inflate(data, -15);
    case Compression::Brotli: return Unbrotli(data);
    }
    return std::nullopt;
}
