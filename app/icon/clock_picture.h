#pragma once

#include <array>
#include <cstdint>

// The program's clock icon as a picture of palette indices, kept apart from the file formats
// that carry it so that the drawing can be read and checked on its own.
namespace velmorin::icon {

inline constexpr int kSize = 32;

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard 16-colour VGA palette, in the order 4-bit bitmaps number it.
enum class Colour : std::uint8_t {
  kBlack,
  kMaroon,
  kGreen,
  kOlive,
  kNavy,
  kPurple,
  kTeal,
  kSilver,
  kGrey,
  kRed,
  kLime,
  kYellow,
  kBlue,
  kFuchsia,
  kAqua,
  kWhite,
};

inline constexpr std::array<Rgb, 16> kPalette{{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// Row-major, top row first.
class Picture {
 public:
  Colour At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Colour colour) { pixels_[Index(x, y)] = colour; }
  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y * kSize + x); }
  std::array<Colour, kSize * kSize> pixels_{};
};

// A round grey face with a black rim and hour marks, black hour and minute hands and a red
// second hand, on a white square; no pixel is transparent.
Picture DrawClock();

}  // namespace velmorin::icon
