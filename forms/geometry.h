#pragma once

#include <cstdint>

// Places and sizes, in the backend's own pixels.
namespace velmorin::forms {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const Rect&) const = default;
};

// A picture held in memory by its owner: width x height pixels, row by row from the top, each
// 0xAARRGGBB with straight (not premultiplied) alpha.
struct Picture {
  int width = 0;
  int height = 0;
  const std::uint32_t* pixels = nullptr;
};

// Thickness of a window's frame around its inner area.
struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Margins&) const = default;
};

}  // namespace velmorin::forms
