#include "app/icon/icon_files.h"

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

void PutRow(Bytes& out, const Picture& picture, int y) {
  for (int x = 0; x < kSize; x += 2) {
    const auto left = static_cast<unsigned>(picture.At(x, y));
    const auto right = static_cast<unsigned>(picture.At(x + 1, y));
    out.push_back(static_cast<std::uint8_t>(left << 4 | right));
  }
}

}  // namespace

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

}  // namespace velmorin::icon
