#include "forms/qt/qt_environment.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace velmorin::forms::qt {
namespace {

constexpr const char* kScaleSettings[] = {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                          "QT_FONT_DPI"};
constexpr std::string_view kSpace = " \t\n\v\f\r";

// As Qt reads a number: in the C locale, white space around it and one leading '+' allowed.
bool PositiveFinite(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() && std::isfinite(value) &&
         value > 0;
}

}  // namespace

bool UsableScaleSetting(std::string_view name, std::string_view value) {
  if (name != "QT_SCREEN_SCALE_FACTORS") return PositiveFinite(value);
  // An empty entry, such as the one after a trailing ';', names no screen.
  bool any = false;
  for (std::size_t from = 0;;) {
    const std::size_t semicolon = value.find(';', from);
    const std::string_view screen = value.substr(from, semicolon - from);
    if (screen.find_first_not_of(kSpace) != std::string_view::npos) {
      const std::size_t equals = screen.rfind('=');
      if (!PositiveFinite(equals == std::string_view::npos ? screen : screen.substr(equals + 1))) {
        return false;
      }
      any = true;
    }
    if (semicolon == std::string_view::npos) return any;
    from = semicolon + 1;
  }
}

std::vector<IgnoredSetting> SetAsideUnusableScaleSettings() {
  std::vector<IgnoredSetting> ignored;
  for (const char* name : kScaleSettings) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || UsableScaleSetting(name, value)) continue;
    ignored.push_back({name, value});
    unsetenv(name);
  }
  return ignored;
}

void SendPixelsOverTheConnection() { setenv("QT_XCB_NO_MITSHM", "1", /*overwrite=*/0); }

}  // namespace velmorin::forms::qt
