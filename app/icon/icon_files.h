#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/icon/clock_picture.h"

// The icon's two files, written by hand: the formats are small and fixed, and the build then
// needs no image library.
namespace velmorin::icon {

using Bytes = std::vector<std::uint8_t>;

// One 32 x 32 4-bit image, BMP inside ICO, with an all-zero AND mask: nothing is transparent.
Bytes EncodeIco(const Picture& picture);

// A 4-bit palette PNG whose zlib stream uses stored (uncompressed) deflate blocks.
Bytes EncodePng(const Picture& picture);

// The checksums PNG needs: CRC-32 (ISO 3309, as in PNG chunks) and zlib's Adler-32.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);
std::uint32_t Adler32(std::span<const std::uint8_t> bytes);

}  // namespace velmorin::icon
