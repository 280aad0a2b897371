// PNG: signature, IHDR, one IDAT of a zlib stream of stored blocks, IEND.
#include "platform/backend/web/PngWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>

#include "platform/storage/Crc32.h"

namespace platform::web {
namespace {

// Builds a PNG in memory and writes it to a file. WritePngFile checks the picture, EncodePng lays
// out its rows, StoredZlib wraps them and PutChunk frames each part. PutBig32 serves the chunk
// fields, the picture's size and the Adler sum, which are all stored high byte first.
void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length.
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, Crc32(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size())));
}

uint32_t Adler32(const std::string& bytes) {
  uint32_t a = 1, b = 0;
  for (const char c : bytes) {
    // The cast keeps bytes above 127 from turning negative where char is signed. For the single
    // byte 97, a and b both end as 98.
    a = (a + static_cast<uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// A zlib stream of `raw` in stored (uncompressed) deflate blocks of at most 65535 bytes.
std::string StoredZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  // The body runs once even for empty input, since the stream needs a final block. 70000 bytes
  // make a block of 65535 flagged 0, then one of 4465 flagged 1.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    // The length goes low byte first, then its complement, unlike PutBig32's order.
    out.push_back(static_cast<char>(n & 0xff));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(~n & 0xff));
    out.push_back(static_cast<char>((~n >> 8) & 0xff));
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  PutBig32(out, Adler32(raw));
  return out;
}

}  // namespace

// Does not check the size of rgba: the caller must supply at least width * height * 4 bytes.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::string raw;
  raw.reserve((row + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    raw.append(reinterpret_cast<const char*>(rgba.data()) + row * static_cast<size_t>(y), row);
  }
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  // The explicit 5 keeps the zero bytes, at which a plain literal would end.
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

bool WritePngFile(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error) {
  // The sign tests come first because a negative size cast to size_t would be huge.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
    error = "no picture to write to '" + file + "'";
    return false;
  }
  std::ofstream out(file, std::ios::binary);
  const std::string png = EncodePng(width, height, rgba);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // A failed open also shows here, as the stream stays failed through the write.
  if (!out) {
    error = "cannot write '" + file + "': " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace platform::web
