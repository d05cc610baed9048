// Reads the committed icon files back with decoders of their own and checks the picture they
// carry; check_make_icon.cmake checks that they are what the drawing gives today.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>
#include <set>
#include <string>

#include "app/icon/clock_picture.h"
#include "app/icon/icon_files.h"

namespace velmorin::icon {
namespace {

Bytes ReadFile(const std::string& name) {
  std::ifstream file(std::string(VELMORIN_ICON_DIR) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::uint32_t Le(const Bytes& b, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | b.at(at + static_cast<std::size_t>(i));
  return value;
}

std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b.at(at)} << 24 | std::uint32_t{b.at(at + 1)} << 16 |
         std::uint32_t{b.at(at + 2)} << 8 | b.at(at + 3);
}

void SetRow(Picture& picture, int y, const Bytes& b, std::size_t at) {
  for (int x = 0; x < kSize; ++x) {
    const std::uint8_t byte = b.at(at + static_cast<std::size_t>(x / 2));
    picture.Set(x, y, static_cast<Colour>(x % 2 == 0 ? byte >> 4 : byte & 0x0F));
  }
}

std::optional<Picture> DecodeIco(const Bytes& b) {
  if (b.size() != 22 + 40 + 64 + 512 + 128) return std::nullopt;
  if (Le(b, 0, 2) != 0 || Le(b, 2, 2) != 1 || Le(b, 4, 2) != 1) return std::nullopt;
  if (b[6] != 32 || b[7] != 32 || b[8] != 16 || Le(b, 10, 2) != 1 || Le(b, 12, 2) != 4 ||
      Le(b, 14, 4) != b.size() - 22 || Le(b, 18, 4) != 22) {
    return std::nullopt;
  }
  const std::size_t bmp = 22;
  if (Le(b, bmp, 4) != 40 || Le(b, bmp + 4, 4) != 32 || Le(b, bmp + 8, 4) != 64 ||
      Le(b, bmp + 12, 2) != 1 || Le(b, bmp + 14, 2) != 4 || Le(b, bmp + 16, 4) != 0) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < 16; ++i) {
    const std::size_t at = bmp + 40 + 4 * i;
    if (Rgb{b[at + 2], b[at + 1], b[at]} != kPalette[i] || b[at + 3] != 0) return std::nullopt;
  }
  const std::size_t pixels = bmp + 40 + 64;
  for (std::size_t i = pixels + 512; i < b.size(); ++i) {
    if (b[i] != 0) return std::nullopt;  // a set AND bit would make a pixel transparent
  }
  Picture picture;
  for (int row = 0; row < kSize; ++row) {
    SetRow(picture, kSize - 1 - row, b, pixels + static_cast<std::size_t>(row) * 16);
  }
  return picture;
}

std::optional<Picture> DecodePng(const Bytes& b) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || !std::equal(signature.begin(), signature.end(), b.begin())) {
    return std::nullopt;
  }
  Bytes zlib;
  std::string order;
  for (std::size_t at = 8; at < b.size();) {
    const std::uint32_t length = Be32(b, at);
    if (at + 12 + length > b.size()) return std::nullopt;
    const auto begin = b.begin() + static_cast<std::ptrdiff_t>(at + 4);
    const Bytes typed(begin, begin + 4 + length);
    if (Crc32(typed) != Be32(b, at + 8 + length)) return std::nullopt;
    const std::string type(typed.begin(), typed.begin() + 4);
    const Bytes data(typed.begin() + 4, typed.end());
    order += type + " ";
    if (type == "IHDR" && data != Bytes{0, 0, 0, 32, 0, 0, 0, 32, 4, 3, 0, 0, 0}) {
      return std::nullopt;
    }
    if (type == "PLTE") {
      if (data.size() != 48) return std::nullopt;
      for (std::size_t i = 0; i < 16; ++i) {
        if (Rgb{data[3 * i], data[3 * i + 1], data[3 * i + 2]} != kPalette[i]) return std::nullopt;
      }
    }
    if (type == "IDAT") zlib.insert(zlib.end(), data.begin(), data.end());
    at += 12 + length;
  }
  if (order != "IHDR PLTE IDAT IEND ") return std::nullopt;

  // zlib header without a preset dictionary, then stored deflate blocks only.
  if (zlib.size() < 6 || (zlib[0] & 0x0F) != 8 || (zlib[0] << 8 | zlib[1]) % 31 != 0 ||
      (zlib[1] & 0x20) != 0) {
    return std::nullopt;
  }
  Bytes raw;
  std::size_t at = 2;
  for (bool last = false; !last;) {
    if (at + 5 > zlib.size() || (zlib[at] & 0x06) != 0) return std::nullopt;
    last = (zlib[at] & 0x01) != 0;
    const std::uint32_t length = Le(zlib, at + 1, 2);
    if ((length ^ Le(zlib, at + 3, 2)) != 0xFFFF || at + 5 + length > zlib.size()) {
      return std::nullopt;
    }
    const auto begin = zlib.begin() + static_cast<std::ptrdiff_t>(at + 5);
    raw.insert(raw.end(), begin, begin + length);
    at += 5 + length;
  }
  if (at + 4 != zlib.size() || Be32(zlib, at) != Adler32(raw)) return std::nullopt;

  if (raw.size() != 32 * 17) return std::nullopt;
  Picture picture;
  for (int y = 0; y < kSize; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * 17;
    if (raw[row] != 0) return std::nullopt;  // filter type none
    SetRow(picture, y, raw, row + 1);
  }
  return picture;
}

TEST(Checksums, MatchPublishedValues) {
  const std::string text = "123456789";
  const Bytes bytes(text.begin(), text.end());
  EXPECT_EQ(Crc32(bytes), 0xCBF43926u);
  EXPECT_EQ(Adler32(bytes), 0x091E01DEu);
  EXPECT_EQ(Crc32({}), 0u);
  EXPECT_EQ(Adler32({}), 1u);
}

TEST(IconFiles, BothCarryTheSamePictureAsTheDrawing) {
  const std::optional<Picture> ico = DecodeIco(ReadFile("velmorin.ico"));
  const std::optional<Picture> png = DecodePng(ReadFile("velmorin.png"));
  ASSERT_TRUE(ico.has_value()) << "velmorin.ico is not one 32x32 4-bit opaque icon";
  ASSERT_TRUE(png.has_value()) << "velmorin.png is not a valid 32x32 4-bit palette PNG";
  EXPECT_TRUE(*ico == *png);
  EXPECT_TRUE(*png == DrawClock());
}

class ClockPicture : public testing::Test {
 protected:
  // The colour at `radius` pixels from the centre, towards `minutes` on the dial.
  Colour OnDial(double minutes, double radius) const {
    const double angle = minutes / 60.0 * 2.0 * std::numbers::pi;
    return picture_.At(static_cast<int>(std::floor(16.0 + radius * std::sin(angle))),
                       static_cast<int>(std::floor(16.0 - radius * std::cos(angle))));
  }

  const Picture picture_ = DecodePng(ReadFile("velmorin.png")).value_or(Picture{});
};

TEST_F(ClockPicture, WhiteSquareBehindTheFace) {
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {2, 2}, {29, 29}}) {
    EXPECT_EQ(picture_.At(x, y), Colour::kWhite) << x << "," << y;
  }
}

TEST_F(ClockPicture, UsesOnlyTheClockColours) {
  const std::set<Colour> allowed{Colour::kWhite, Colour::kBlack, Colour::kGrey, Colour::kSilver,
                                 Colour::kRed};
  std::set<Colour> used;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) used.insert(picture_.At(x, y));
  }
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
  EXPECT_TRUE(used.contains(Colour::kRed));
}

TEST_F(ClockPicture, BlackRimAllRound) {
  for (double minutes = 0; minutes < 60; minutes += 0.5) {
    EXPECT_EQ(OnDial(minutes, 14.3), Colour::kBlack) << "at minute " << minutes;
  }
}

TEST_F(ClockPicture, GreyFaceInsideTheRim) {
  int silver = 0;
  int inside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (std::hypot(x + 0.5 - 16, y + 0.5 - 16) > 12.5) continue;
      ++inside;
      if (picture_.At(x, y) == Colour::kSilver) ++silver;
    }
  }
  EXPECT_GT(silver, inside * 2 / 3);
  EXPECT_EQ(OnDial(20, 6), Colour::kSilver);  // towards four o'clock no hand passes
}

TEST_F(ClockPicture, HourMarksAndHands) {
  for (double quarter : {0, 15, 30, 45}) {
    EXPECT_EQ(OnDial(quarter, 11), Colour::kBlack) << "quarter mark at minute " << quarter;
    EXPECT_EQ(OnDial(quarter + 2.5, 11), Colour::kSilver) << "between marks at " << quarter;
  }
  for (double hour : {1, 2, 4, 5, 7, 8, 10, 11}) {
    EXPECT_EQ(OnDial(hour * 5, 11.8), Colour::kBlack) << "hour mark " << hour;
  }
  EXPECT_EQ(OnDial(50.8, 5), Colour::kBlack) << "hour hand";
  EXPECT_EQ(OnDial(10, 8), Colour::kBlack) << "minute hand";
  for (double radius : {4, 7, 10}) {
    EXPECT_EQ(OnDial(35, radius), Colour::kRed) << "second hand at radius " << radius;
  }
}

TEST_F(ClockPicture, RedOnlyOnTheFace) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (picture_.At(x, y) == Colour::kRed) {
        EXPECT_LT(std::hypot(x + 0.5 - 16, y + 0.5 - 16), 13.0) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace velmorin::icon
