#include "app/velmorin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/forms/fake_backend.h"
#include "tests/uptime/fixed_readings.h"
#include "ui/main_form.h"

// The whole program on the fake backend, with fixed readings.
namespace velmorin {
namespace {

using forms::fake::Box;
using forms::fake::FakeBackend;
using namespace std::chrono_literals;

class VelmorinTest : public ::testing::Test {
 protected:
  FakeBackend backend;
  uptime::fixtures::FixedReadings readings;
};

TEST_F(VelmorinTest, ShowsBothLinesTicksAndEndsWithZeroWhenItCloses) {
  backend.Post([&] {
    forms::fake::FakeWindow& window = backend.Window();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.caption, "Velmorin....");
    ASSERT_EQ(window.controls.size(), 3u);
    // Both lines were there before the window was first on screen.
    EXPECT_EQ(window.Control(0)->texts_on_screen,
              std::vector<std::string>{" Acceso il :  16/12/2024  alle...:  07:56:55"});
    EXPECT_EQ(window.Control(1)->texts_on_screen,
              std::vector<std::string>{" Per : 1 giorni 2 ore 3 minuti 4 secondi"});
    EXPECT_EQ(window.focused, window.Control(2));
    EXPECT_TRUE(backend.Timer().armed);
    EXPECT_EQ(ui::UptimeForm->Timer->Interval(), 1000u);

    // A tick replaces the running-time line only, from the readings of that moment.
    readings.since_start += 1s;
    readings.now += 1s;
    backend.Timer().Tick();
    EXPECT_EQ(window.Control(1)->text, " Per : 1 giorni 2 ore 3 minuti 5 secondi");
    EXPECT_EQ(window.Control(0)->text, " Acceso il :  16/12/2024  alle...:  07:56:55");

    // Changed regional settings are read again.
    backend.application_events->SettingsChanged();
    EXPECT_EQ(readings.rereads, 1);

    window.Control(2)->Click();
  });
  backend.Post([] { ADD_FAILURE() << "the loop went on after Chiudi"; });
  EXPECT_EQ(Velmorin(backend, readings), 0);
  EXPECT_EQ(backend.application_title, "Velmorin");
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_TRUE(backend.timers.empty());
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_TRUE(backend.fatal_boxes.empty());
}

TEST_F(VelmorinTest, ARefusedTimerEndsTheStartUpWithTheFailureBoxAndOne) {
  backend.refuse_timers = true;
  EXPECT_EQ(Velmorin(backend, readings), 1);
  EXPECT_EQ(backend.loops, 0);
  EXPECT_TRUE(backend.windows.empty());
  EXPECT_EQ(backend.fatal_boxes,
            (std::vector<Box>{{"Application Error",
                               "Exception EReadError in module velmorin.\n"
                               "Error reading Timer.OnTimer: Not enough timers available."}}));
  EXPECT_EQ(ui::UptimeForm, nullptr);
}

// Every font the window is drawn in is told its stand-in before the first text is measured in it:
// told later, the text would have been laid out in whatever the system picked on its own.
TEST_F(VelmorinTest, EveryFontOfTheWindowHasItsStandInBeforeAnyTextIsMeasured) {
  std::vector<std::string> measured_without;
  backend.line_height = [&](const forms::TFont& font) {
    if (!backend.font_substitutes.contains(font.name)) measured_without.push_back(font.name);
    return font.size + 2;
  };
  std::vector<std::string> drawn_in;
  backend.Post([&] {
    forms::fake::FakeWindow& window = backend.Window();
    for (const forms::fake::FakeControl* control : window.controls) {
      drawn_in.push_back(control->font.name);
    }
    window.Control(2)->Click();
  });
  EXPECT_EQ(Velmorin(backend, readings), 0);
  EXPECT_EQ(drawn_in, (std::vector<std::string>{"Arial", "Arial", "MS Sans Serif"}));
  EXPECT_EQ(measured_without, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmorin
