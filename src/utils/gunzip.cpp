#include "utils/gunzip.hpp"

#include <zlib.h>

#include <array>
#include <climits>

namespace {

// zlib's window bits with 16 added: a gzip header and trailer, not a zlib one.
constexpr int kGzipWindowBits = MAX_WBITS + 16;

}  // namespace

std::optional<std::string> gunzip(std::string_view compressed, size_t limit) {
  if (compressed.size() > UINT_MAX) {
    return std::nullopt;
  }
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    return std::nullopt;
  }
  // zlib takes its input through a non-const pointer but does not write to it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string text;
  std::array<char, 16384> chunk;
  int status = Z_OK;
  while (status == Z_OK && text.size() <= limit) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
    stream.avail_out = static_cast<uInt>(chunk.size());
    status = inflate(&stream, Z_NO_FLUSH);
    text.append(chunk.data(), chunk.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END || text.size() > limit) {
    return std::nullopt;
  }
  return text;
}
