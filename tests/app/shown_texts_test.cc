#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/velmorin.h"
#include "tests/forms/fake_backend.h"
#include "tests/uptime/fixed_readings.h"

// The texts the Linux start-up checks the window's faces against, beside what the window shows
// on the fake backend.
namespace velmorin {
namespace {

class ShownTextsTest : public ::testing::Test {
 protected:
  forms::fake::FakeBackend backend;
  uptime::fixtures::FixedReadings readings;
};

// What the program checks its faces against before the toolkit starts must be what the window
// then shows, each text in the font it is drawn in.
TEST_F(ShownTextsTest, TheShownTextsAreEveryTextTheWindowShowsInItsFont) {
  const std::vector<ShownText> listed = ShownTexts(readings);
  const auto listed_as = [&listed](const std::string& text, const forms::TFont* font) {
    return std::any_of(listed.begin(), listed.end(), [&](const ShownText& shown) {
      return shown.text == text && (font == nullptr || shown.font == *font);
    });
  };
  std::vector<std::string> unlisted;
  backend.Post([&] {
    forms::fake::FakeWindow& window = backend.Window();
    for (const forms::fake::FakeControl* control : window.controls) {
      for (const std::string& text : control->texts_on_screen) {
        if (!listed_as(text, &control->font)) unlisted.push_back(control->font.name + ": " + text);
      }
    }
    if (!listed_as(window.caption, nullptr)) unlisted.push_back("caption: " + window.caption);
    window.Control(2)->Click();
  });
  EXPECT_EQ(Velmorin(backend, readings), 0);
  if (!listed_as(backend.application_title, nullptr)) unlisted.push_back("the title");
  EXPECT_EQ(unlisted, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmorin
