#include "app/icon/clock_picture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmorin::icon {
namespace {

// Geometry in pixels, with the picture's centre at (16, 16) and pixel (x, y) covering the unit
// square from (x, y). A pixel takes a shape's colour when the shape covers at least half of it,
// measured on a grid of samples inside the pixel.
constexpr double kCentre = kSize / 2.0;
constexpr double kRimOuter = 15.1;
constexpr double kRimInner = 13.6;
constexpr int kSamples = 8;  // a side

struct Point {
  double x;
  double y;
};

double Radius(Point p) { return std::hypot(p.x - kCentre, p.y - kCentre); }

// The point at `radius` from the centre in the direction of `minutes` on the dial, clockwise
// from twelve o'clock.
Point OnDial(double minutes, double radius) {
  const double angle = minutes / 60.0 * 2.0 * std::numbers::pi;
  return {kCentre + radius * std::sin(angle), kCentre - radius * std::cos(angle)};
}

double DistanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

template <typename Inside>
double Coverage(int x, int y, Inside inside) {
  int hits = 0;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      if (inside(Point{x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples})) ++hits;
    }
  }
  return hits / double{kSamples * kSamples};
}

template <typename Inside>
void Fill(Picture& picture, Colour colour, Inside inside) {
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (Coverage(x, y, inside) >= 0.5) picture.Set(x, y, colour);
    }
  }
}

// A stroke with round ends, `width` pixels across.
void Stroke(Picture& picture, Colour colour, Point from, Point to, double width) {
  Fill(picture, colour, [&](Point p) { return DistanceToSegment(p, from, to) <= width / 2.0; });
}

}  // namespace

Picture DrawClock() {
  Picture picture;
  const auto disc = [](double radius) { return [=](Point p) { return Radius(p) <= radius; }; };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Grey softens the rim's outer edge where the rim covers a pixel only in part.
      const double rim = Coverage(x, y, disc(kRimOuter));
      picture.Set(x, y, rim >= 0.5 ? Colour::kBlack : rim >= 0.2 ? Colour::kGrey : Colour::kWhite);
    }
  }
  Fill(picture, Colour::kSilver, disc(kRimInner));

  // Twelve hour marks: bars at the quarters, dots between them.
  for (int hour = 0; hour < 12; ++hour) {
    const double minutes = hour * 5.0;
    if (hour % 3 == 0) {
      Stroke(picture, Colour::kBlack, OnDial(minutes, 9.6), OnDial(minutes, 12.2), 2.0);
    } else {
      const Point dot = OnDial(minutes, 11.8);
      Fill(picture, Colour::kBlack,
           [&](Point p) { return std::hypot(p.x - dot.x, p.y - dot.y) <= 0.8; });
    }
  }

  // Ten past ten with the second hand at thirty-five: the hands part and cover no quarter mark.
  const Point centre{kCentre, kCentre};
  Stroke(picture, Colour::kBlack, centre, OnDial(50.8, 7.0), 2.2);
  Stroke(picture, Colour::kBlack, centre, OnDial(10.0, 10.0), 1.6);
  Stroke(picture, Colour::kRed, OnDial(5.0, 3.0), OnDial(35.0, 11.8), 1.0);
  Fill(picture, Colour::kRed, disc(1.3));
  return picture;
}

}  // namespace velmorin::icon
