#include "app/icon/icon_files.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace velmorin::icon {
namespace {

constexpr int kRowBytes = kSize / 2;  // two 4-bit pixels a byte, left pixel in the high nibble

void PutLe16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutLe32(Bytes& out, std::uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}

void PutBe32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
  }
}

void PutRow(Bytes& out, const Picture& picture, int y) {
  for (int x = 0; x < kSize; x += 2) {
    const auto left = static_cast<unsigned>(picture.At(x, y));
    const auto right = static_cast<unsigned>(picture.At(x + 1, y));
    out.push_back(static_cast<std::uint8_t>(left << 4 | right));
  }
}

void PutChunk(Bytes& out, std::string_view type, const Bytes& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type.begin(), type.end());
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBe32(out, Crc32(typed));
}

// A zlib stream (no preset dictionary) of stored deflate blocks.
Bytes StoredZlib(const Bytes& raw) {
  Bytes out{0x78, 0x01};  // deflate, 32 KiB window; 0x7801 is a multiple of 31 as zlib asks
  constexpr std::size_t kMaxBlock = 0xFFFF;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(kMaxBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 0x01 : 0x00);  // BFINAL, BTYPE 00
    PutLe16(out, static_cast<std::uint32_t>(length));
    PutLe16(out, static_cast<std::uint32_t>(~length & 0xFFFF));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
               raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
    offset += length;
  } while (offset < raw.size());
  PutBe32(out, Adler32(raw));
  return out;
}

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return b << 16 | a;
}

Bytes EncodeIco(const Picture& picture) {
  constexpr std::uint32_t kHeaderBytes = 40;
  constexpr std::uint32_t kPaletteBytes = 16 * 4;
  constexpr std::uint32_t kXorBytes = kSize * kRowBytes;
  constexpr std::uint32_t kAndBytes = kSize * 4;  // 1 bit a pixel, rows padded to 32 bits
  constexpr std::uint32_t kImageBytes = kHeaderBytes + kPaletteBytes + kXorBytes + kAndBytes;
  constexpr std::uint32_t kImageOffset = 6 + 16;

  Bytes out;
  PutLe16(out, 0);  // reserved
  PutLe16(out, 1);  // icon, not cursor
  PutLe16(out, 1);  // one image
  out.push_back(kSize);
  out.push_back(kSize);
  out.push_back(16);  // colours
  out.push_back(0);   // reserved
  PutLe16(out, 1);    // planes
  PutLe16(out, 4);    // bits per pixel
  PutLe32(out, kImageBytes);
  PutLe32(out, kImageOffset);

  // BITMAPINFOHEADER; the height counts the XOR and the AND bitmap together.
  PutLe32(out, kHeaderBytes);
  PutLe32(out, kSize);
  PutLe32(out, 2 * kSize);
  PutLe16(out, 1);
  PutLe16(out, 4);
  PutLe32(out, 0);  // BI_RGB
  PutLe32(out, kXorBytes + kAndBytes);
  PutLe32(out, 0);
  PutLe32(out, 0);
  PutLe32(out, 16);  // colours used
  PutLe32(out, 0);
  for (const Rgb& colour : kPalette) {
    out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
  }
  for (int y = kSize - 1; y >= 0; --y) PutRow(out, picture, y);  // bitmaps run bottom-up
  out.insert(out.end(), kAndBytes, 0);
  return out;
}

Bytes EncodePng(const Picture& picture) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  Bytes header;
  PutBe32(header, kSize);
  PutBe32(header, kSize);
  header.insert(header.end(), {4, 3, 0, 0, 0});  // 4-bit, palette, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);

  Bytes palette;
  for (const Rgb& colour : kPalette)
    palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
  PutChunk(out, "PLTE", palette);

  Bytes raw;
  for (int y = 0; y < kSize; ++y) {
    raw.push_back(0);  // filter: none
    PutRow(raw, picture, y);
  }
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace velmorin::icon
