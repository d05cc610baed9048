// The clock icon in both its forms: the committed Windows icon, read back with a decoder of its
// own, and the pictures rendered from velmorin.svg into this build, read with Qt. Both must show
// the same clock. check_make_icon.cmake checks that the committed icon is what the drawing gives.
#include <gtest/gtest.h>
#include <QImage>
#include <QString>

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

// The picture rendered at `size` pixels.
QImage Rendered(int size) {
  return QImage(QStringLiteral("%1/%2x%2/apps/velmorin.png")
                    .arg(QStringLiteral(VELMORIN_RENDERED_DIR))
                    .arg(size))
      .convertToFormat(QImage::Format_ARGB32);
}

// The palette colour nearest to a rendered pixel laid on white.
Colour Nearest(QRgb pixel) {
  const int alpha = qAlpha(pixel);
  const auto on_white = [alpha](int channel) {
    return (channel * alpha + 255 * (255 - alpha)) / 255;
  };
  const int red = on_white(qRed(pixel));
  const int green = on_white(qGreen(pixel));
  const int blue = on_white(qBlue(pixel));
  std::size_t best = 0;
  int best_distance = 0;
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const Rgb& c = kPalette[i];
    const int distance = (red - c.red) * (red - c.red) + (green - c.green) * (green - c.green) +
                         (blue - c.blue) * (blue - c.blue);
    if (i == 0 || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return static_cast<Colour>(best);
}

constexpr int kRenderedSizes[] = {VELMORIN_ICON_SIZES};

std::optional<Picture> CommittedIco() { return DecodeIco(ReadFile("velmorin.ico")); }

TEST(IcoFile, CarriesTheDrawingAsOneOpaque16ColourIcon) {
  const std::optional<Picture> ico = CommittedIco();
  ASSERT_TRUE(ico.has_value()) << "velmorin.ico is not one 32x32 4-bit opaque icon";
  EXPECT_TRUE(*ico == DrawClock());
}

TEST(IcoFile, WhiteSquareBehindTheFace) {
  const Picture picture = CommittedIco().value_or(Picture{});
  for (const auto& [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {2, 2}, {29, 29}}) {
    EXPECT_EQ(picture.At(x, y), Colour::kWhite) << x << "," << y;
  }
}

TEST(IcoFile, UsesOnlyTheClockColours) {
  const Picture picture = CommittedIco().value_or(Picture{});
  const std::set<Colour> allowed{Colour::kWhite, Colour::kBlack, Colour::kGrey, Colour::kSilver,
                                 Colour::kRed};
  std::set<Colour> used;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) used.insert(picture.At(x, y));
  }
  EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()));
  EXPECT_TRUE(used.contains(Colour::kRed));
}

// Every size the desktop gets: square, transparent in the corners, the face opaque.
TEST(RenderedIcons, EverySizeIsARoundClockOnTransparency) {
  for (const int size : kRenderedSizes) {
    SCOPED_TRACE(size);
    const QImage image = Rendered(size);
    ASSERT_EQ(image.width(), size);
    ASSERT_EQ(image.height(), size);
    const int last = size - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
    }
    // Towards four o'clock, 6 units out of 16, no hand passes: the grey face.
    EXPECT_EQ(image.pixel(size * 21 / 32, size * 19 / 32), qRgba(0xC0, 0xC0, 0xC0, 0xFF));
  }
}

// The same checks on both forms of the clock: the committed icon, and the largest rendering,
// looked at on the icon's 32-unit grid.
class ClockPicture : public testing::TestWithParam<const char*> {
 protected:
  // The colour at (x, y) on the 32-unit grid.
  Colour At(double x, double y) const {
    if (!svg_) return ico_.At(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    const double scale = rendered_.width() / double{kSize};
    return Nearest(rendered_.pixel(static_cast<int>(std::floor(x * scale)),
                                   static_cast<int>(std::floor(y * scale))));
  }
  // The colour of the icon's pixel (x, y), or of the rendering at that pixel's centre.
  Colour Cell(int x, int y) const { return At(x + 0.5, y + 0.5); }
  // The colour at `radius` units from the centre, towards `minutes` on the dial.
  Colour OnDial(double minutes, double radius) const {
    const double angle = minutes / 60.0 * 2.0 * std::numbers::pi;
    return At(16.0 + radius * std::sin(angle), 16.0 - radius * std::cos(angle));
  }

  const bool svg_ = std::string(GetParam()) == "svg";
  const Picture ico_ = svg_ ? Picture{} : CommittedIco().value_or(Picture{});
  const QImage rendered_ = svg_ ? Rendered(std::end(kRenderedSizes)[-1]) : QImage();
};

INSTANTIATE_TEST_SUITE_P(BothForms, ClockPicture, testing::Values("ico", "svg"));

TEST_P(ClockPicture, BlackRimAllRound) {
  for (double minutes = 0; minutes < 60; minutes += 0.5) {
    EXPECT_EQ(OnDial(minutes, 14.3), Colour::kBlack) << "at minute " << minutes;
  }
}

TEST_P(ClockPicture, GreyFaceInsideTheRim) {
  int silver = 0;
  int inside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (std::hypot(x + 0.5 - 16, y + 0.5 - 16) > 12.5) continue;
      ++inside;
      if (Cell(x, y) == Colour::kSilver) ++silver;
    }
  }
  EXPECT_GT(silver, inside * 2 / 3);
  EXPECT_EQ(OnDial(20, 6), Colour::kSilver);  // towards four o'clock no hand passes
}

TEST_P(ClockPicture, HourMarksAndHands) {
  for (double quarter : {0, 15, 30, 45}) {
    EXPECT_EQ(OnDial(quarter, 11), Colour::kBlack) << "quarter mark at minute " << quarter;
    EXPECT_EQ(OnDial(quarter + 2.5, 11), Colour::kSilver) << "between marks at " << quarter;
  }
  for (double hour : {1, 2, 4, 5, 7, 8, 10, 11}) {
    EXPECT_EQ(OnDial(hour * 5, 11.8), Colour::kBlack) << "hour mark " << hour;
  }
  EXPECT_EQ(OnDial(50.8, 5), Colour::kBlack) << "hour hand";
  EXPECT_EQ(OnDial(10, 8), Colour::kBlack) << "minute hand";
  // The second hand is one pixel wide: at these radii its centre line crosses the middle of a
  // pixel, whereas at an even radius it runs along the edge between two, and the last bit of the
  // sine (which differs between processors that fuse a multiply and an add) picks the side.
  for (double radius : {3, 5, 9}) {
    EXPECT_EQ(OnDial(35, radius), Colour::kRed) << "second hand at radius " << radius;
  }
}

TEST_P(ClockPicture, RedOnlyOnTheFace) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (Cell(x, y) == Colour::kRed) {
        EXPECT_LT(std::hypot(x + 0.5 - 16, y + 0.5 - 16), 13.0) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace velmorin::icon
